#include "editor/RecoveryJournal.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recovery {
namespace {

QString journalOf(const QString& folder, const QString& id) {
    return QDir(folder).filePath(id + QStringLiteral(".journal"));
}

QByteArray line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

bool appendEdits(const QString& folder, const QString& id, const QString& journal,
                 const std::vector<Edit>& edits, QString* error) {
    if (!isValidId(id)) return false;
    const QByteArray path = QFile::encodeName(journalOf(folder, id));
    // Never a link, and never a FIFO or device put in its place: opening one would wait for a
    // reader, or write somewhere else.
    const int fd =
        ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = QStringLiteral("not a regular file");
        ::close(fd);
        return false;
    }
    QByteArray bytes;
    // A new file starts with the version it belongs to.
    if (::lseek(fd, 0, SEEK_END) == 0) bytes += line({{QStringLiteral("journal"), journal}});
    for (const Edit& edit : edits)
        bytes += line({{QStringLiteral("p"), edit.position},
                       {QStringLiteral("r"), edit.removed},
                       {QStringLiteral("t"), edit.inserted}});
    // Never past what the reader takes: a journal it cannot read gives none of its changes back,
    // and the text comes back as it was when last written whole. The text is written whole instead.
    if (qint64(st.st_size) + bytes.size() > kRecordLimit) {
        if (error) *error = QStringLiteral("the journal is full");
        ::close(fd);
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (error) *error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            ::close(fd);
            return false;
        }
        written += n;
    }
    return ::close(fd) == 0;
}

bool applyJournal(const QString& folder, Record& record) {
    const std::optional<QByteArray> bytes =
        regularfile::read(journalOf(folder, record.id), nullptr, kRecordLimit);
    if (!bytes) return false;
    const QList<QByteArray> lines = bytes->split('\n');
    if (lines.isEmpty() ||
        QJsonDocument::fromJson(lines.first()).object().value(QStringLiteral("journal")).toString() !=
            record.journal)
        return false;
    std::vector<Edit> edits;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(lines[i], &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) break;
        const QJsonObject object = document.object();
        const QJsonValue position = object.value(QStringLiteral("p"));
        const QJsonValue removed = object.value(QStringLiteral("r"));
        const QJsonValue inserted = object.value(QStringLiteral("t"));
        if (!position.isDouble() || !removed.isDouble() || !inserted.isString()) break;
        edits.push_back({position.toInt(-1), removed.toInt(-1), inserted.toString()});
    }
    applyEdits(record.text, edits);
    return true;
}

void removeJournal(const QString& folder, const QString& id) {
    if (isValidId(id)) QFile::remove(journalOf(folder, id));
}

} // namespace recovery
