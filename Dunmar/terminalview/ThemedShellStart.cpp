#include "terminalview/ThemedShellStart.h"

#include "terminalview/ChildEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

QString bashStartFile(const QString& shellConfigDir) {
    return shellConfigDir + QStringLiteral("/bash/login.bash");
}

QString zshStartFolder(const QString& shellConfigDir) {
    return shellConfigDir + QStringLiteral("/zsh");
}

void removeThemedStartVariables(QList<QByteArray>& environment) {
    for (const char* name : kHandOverVariables) childenvironment::remove(environment, name);
}

bool bashStartsInPosixMode(const QList<QByteArray>& environment) {
    if (childenvironment::value(environment, "POSIXLY_CORRECT") ||
        childenvironment::value(environment, "POSIX_PEDANTIC"))
        return true;
    const std::optional<QByteArray> options = childenvironment::value(environment, "SHELLOPTS");
    return options && options->split(':').contains("posix");
}

QByteArray escapedForEnv(const QByteArray& path) {
    QByteArray escaped;
    escaped.reserve(path.size());
    for (const char c : path) {
        if (c == '\\' || c == '$' || c == '`' || c == '"') escaped.append('\\');
        escaped.append(c);
    }
    return escaped;
}

namespace {
// Hands the user's value of a variable (when there is one) to our files and sets ours.
void takeOver(QList<QByteArray>& environment, const QByteArray& name, const char* handOver,
              const QByteArray& ours) {
    if (const std::optional<QByteArray> own = childenvironment::value(environment, name))
        childenvironment::set(environment, handOver, *own);
    childenvironment::set(environment, name, ours);
}
} // namespace

void routeThroughThemeFiles(const QString& shellPath, const QString& shellConfigDir,
                            QList<QByteArray>& arguments, QList<QByteArray>& environment) {
    if (shellConfigDir.isEmpty()) return;
    const QString name = QFileInfo(shellPath).fileName();
    if (name == QLatin1String("bash")) {
        // A bash that the environment puts in POSIX mode reads only the user's ENV, which only
        // bash itself expands as the user means it: it starts as it always does.
        if (!QFileInfo(bashStartFile(shellConfigDir)).isFile() || bashStartsInPosixMode(environment)) return;
        // A login bash in POSIX mode reads the file ENV names and nothing else; ours leaves POSIX
        // mode and reads what a login bash reads. --noprofile keeps it so whatever a bash version
        // reads in POSIX mode: each of the user's files is read once, by our file, in bash's order.
        arguments.append("--noprofile");
        arguments.append("--posix");
        takeOver(environment, "ENV", kUserEnvVariable,
                 escapedForEnv(QFile::encodeName(bashStartFile(shellConfigDir))));
        // bash still sets the options BASHOPTS names, before POSIX mode changes two of them.
        if (const std::optional<QByteArray> options = childenvironment::value(environment, "BASHOPTS"))
            childenvironment::set(environment, kUserBashoptsVariable, *options);
        return;
    }
    if (name == QLatin1String("zsh")) {
        if (!QFileInfo(zshStartFolder(shellConfigDir) + QStringLiteral("/.zshrc")).isFile()) return;
        takeOver(environment, "ZDOTDIR", kUserZdotdirVariable,
                 QFile::encodeName(zshStartFolder(shellConfigDir)));
    }
}
