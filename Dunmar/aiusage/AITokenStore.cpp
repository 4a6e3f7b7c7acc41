#include "aiusage/AITokenStore.h"

#include "localisation/Loc.h"
#include "platform/BoundedBuffer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>

namespace AITokenStore {

namespace {

const char* const kEnvironmentToken = "CLAUDE_CODE_OAUTH_TOKEN";

// Why the file was not read, as the user reads it.
LocText notRead(const QString& path, const QString& refused, const regularfile::Facts& facts) {
    const std::string where = QDir::toNativeSeparators(path).toStdString();
    const auto because = [where](LocText why) {
        return LocText([where, why] { return Loc::credentialsNotRead(where, why().toStdString()); });
    };
    if (facts.overLimit)
        return because(
            LocText([] { return Loc::fileTooLarge(byteCountText(kMaxCredentialsBytes).toStdString()); }));
    switch (facts.type) {
    case 0:
    case S_IFREG:
        break;
    case S_IFIFO:
        return because(Loc::fileIsFifo);
    case S_IFDIR:
        return because(Loc::fileIsFolder);
    default:
        return because(Loc::fileIsSpecial);
    }
    // The system's own words (permission denied, an input/output error).
    return because(LocText(refused));
}

std::optional<QString> tokenFromFile(const QString& path, Notes& notes) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    // Read as every file whose path comes from outside: a FIFO placed there must not hold the
    // start, and a huge file is not read into memory.
    const std::optional<QByteArray> bytes =
        regularfile::read(path, &notes.refused, kMaxCredentialsBytes, &notes.facts);
    if (!bytes) {
        notes.problem = notRead(path, notes.refused, notes.facts);
        return std::nullopt;
    }
    const std::string where = QDir::toNativeSeparators(path).toStdString();
    const LocText noToken([where] { return Loc::credentialsNoToken(where); });
    const QJsonDocument document = QJsonDocument::fromJson(bytes->trimmed());
    const QJsonValue token = document.object()
                                 .value(QLatin1String("claudeAiOauth"))
                                 .toObject()
                                 .value(QLatin1String("accessToken"));
    if (!token.isString() || token.toString().isEmpty()) {
        notes.problem = noToken;
        return std::nullopt;
    }
    if (!isPlainToken(token.toString())) {
        notes.problem = LocText([where] { return Loc::tokenRefused(where); });
        return std::nullopt;
    }
    return token.toString();
}

} // namespace

bool isPlainToken(const QString& token) {
    if (token.isEmpty()) return false;
    for (const QChar c : token)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F) return false;
    return true;
}

QString credentialsPath() {
    const QString configDir = qEnvironmentVariable("CLAUDE_CONFIG_DIR");
    const QString folder = configDir.isEmpty() ? QDir::homePath() + QStringLiteral("/.claude") : configDir;
    return folder + QStringLiteral("/.credentials.json");
}

std::optional<QString> readClaudeCodeToken(Notes* notes) {
    Notes ignored;
    Notes& found = notes ? *notes : ignored;
    if (std::optional<QString> token = tokenFromFile(credentialsPath(), found)) return token;
    const QString fromEnvironment = qEnvironmentVariable(kEnvironmentToken).trimmed();
    if (fromEnvironment.isEmpty()) return std::nullopt;
    if (!isPlainToken(fromEnvironment)) {
        // The file's trouble, if any, is the one to mend first; otherwise the variable's.
        if (found.problem.isEmpty())
            found.problem = LocText([] { return Loc::tokenRefused(kEnvironmentToken); });
        return std::nullopt;
    }
    // A token found: whatever kept the file from giving one is no longer the user's concern.
    found.problem = LocText();
    return fromEnvironment;
}

} // namespace AITokenStore
