#include "updater/HandOverRecord.h"

#include "updater/InstallManifest.h"
#include "updater/InstallSteps.h"
#include "updater/Installer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record is a few hundred bytes; a larger file is none of ours.
constexpr qint64 kMaxRecordBytes = 16 * 1024;

QString parentOf(const QString& installRoot) {
    return QFileInfo(QDir::cleanPath(QFileInfo(installRoot).absoluteFilePath())).absolutePath();
}

// An id names files beside the install: letters, digits and hyphens only.
bool plainId(const QString& id) {
    if (id.isEmpty() || id.size() > 64) return false;
    for (const QChar c : id)
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'-')) return false;
    return true;
}

// The bytes of a regular file of at most `limit` bytes, read without following a link.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit, bool* missing, uid_t* owner) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        *missing = errno == ENOENT;
        return std::nullopt;
    }
    *missing = false;
    struct stat st {};
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
        *owner = st.st_uid;
        bytes.resize(qsizetype(limit) + 1);
        qsizetype got = 0;
        for (ssize_t n = 0;
             got < bytes.size() && (n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got))) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                got = -1;
                break;
            }
            got += n;
        }
        ::close(fd);
        if (got < 0 || got > limit) return std::nullopt;
        bytes.truncate(got);
        return bytes;
    }
    ::close(fd);
    return std::nullopt;
}

} // namespace

QString handOverRecordPath(const QString& installRoot) {
    return parentOf(installRoot) + u'/' + kHandOverRecordName;
}

QString handOverBackupPath(const QString& installRoot, const QString& id) {
    return parentOf(installRoot) + u'/' + kBackupPrefix + id;
}

QString handOverVerdictPath(const QString& installRoot, const QString& id) {
    return parentOf(installRoot) + u'/' + kVerdictPrefix + id;
}

QString handOverIdOf(const QString& backupPath) {
    const QString name = QFileInfo(backupPath).fileName();
    if (!name.startsWith(kBackupPrefix)) return {};
    const QString id = name.mid(kBackupPrefix.size());
    return plainId(id) ? id : QString();
}

QByteArray manifestDigest(const QString& folder) {
    bool missing = false;
    uid_t owner = 0;
    // A manifest lists a few hundred files; one far larger is not one.
    const std::optional<QByteArray> bytes =
        readSmallFile(folder + u'/' + kManifestName, 4 * 1024 * 1024, &missing, &owner);
    if (!bytes) return {};
    return QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex();
}

HandOverRecordRead readHandOverRecord(const QString& installRoot) {
    HandOverRecordRead result;
    bool missing = false;
    uid_t owner = 0;
    const std::optional<QByteArray> bytes =
        readSmallFile(handOverRecordPath(installRoot), kMaxRecordBytes, &missing, &owner);
    if (missing) return result;
    result.kind = HandOverRecordRead::Kind::unreadable;
    if (!bytes) {
        result.problem = QStringLiteral("not a small regular file");
        return result;
    }
    result.ownedBySelf = owner == ::geteuid();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (!document.isObject()) {
        result.problem = error.errorString();
        return result;
    }
    const QJsonObject object = document.object();
    const QJsonObject owning = object.value(QStringLiteral("owner")).toObject();
    HandOverRecord& record = result.record;
    record.id = object.value(QStringLiteral("id")).toString();
    record.install = object.value(QStringLiteral("install")).toString();
    record.fromVersion = object.value(QStringLiteral("from")).toString();
    record.toVersion = object.value(QStringLiteral("to")).toString();
    record.fromManifest = object.value(QStringLiteral("fromManifest")).toString().toLatin1();
    record.staged = object.value(QStringLiteral("staged")).toString();
    record.owner.pid = owning.value(QStringLiteral("pid")).toInteger();
    record.owner.startTicks = owning.value(QStringLiteral("start")).toString().toULongLong();
    record.owner.bootId = owning.value(QStringLiteral("boot")).toString();
    // Whatever names a file beside the install must name one there and nothing else.
    const bool stagedInside = record.staged.isEmpty() || (record.staged.startsWith(kExtractPrefix) &&
                                                          !record.staged.contains(QStringLiteral("..")) &&
                                                          !record.staged.startsWith(u'/'));
    if (!plainId(record.id) || record.install.isEmpty() || record.install.contains(u'/') ||
        record.fromManifest.size() != 64 || record.owner.pid <= 0 || !stagedInside) {
        result.problem = QStringLiteral("a field is missing or wrong");
        return result;
    }
    result.kind = HandOverRecordRead::Kind::read;
    return result;
}

bool writeHandOverRecord(const QString& installRoot, const HandOverRecord& record, QString* error) {
    const QJsonObject object{
        {QStringLiteral("id"), record.id},
        {QStringLiteral("install"), record.install},
        {QStringLiteral("from"), record.fromVersion},
        {QStringLiteral("to"), record.toVersion},
        {QStringLiteral("fromManifest"), QString::fromLatin1(record.fromManifest)},
        {QStringLiteral("staged"), record.staged},
        {QStringLiteral("owner"),
         QJsonObject{{QStringLiteral("pid"), record.owner.pid},
                     {QStringLiteral("start"), QString::number(record.owner.startTicks)},
                     {QStringLiteral("boot"), record.owner.bootId}}},
    };
    return installsteps::writeFile(handOverRecordPath(installRoot), QJsonDocument(object).toJson(), error);
}

bool removeHandOverRecord(const QString& installRoot, const QString& id) {
    const HandOverRecordRead read = readHandOverRecord(installRoot);
    if (read.kind == HandOverRecordRead::Kind::none) return true;
    if (read.kind != HandOverRecordRead::Kind::read || read.record.id != id) return false;
    return installsteps::removeFile(handOverRecordPath(installRoot));
}

bool handOverTo(const QString& installRoot, const QString& id, const ProcessIdentity& owner) {
    HandOverRecordRead read = readHandOverRecord(installRoot);
    if (read.kind != HandOverRecordRead::Kind::read || read.record.id != id) return false;
    if (read.record.owner == owner) return true;
    read.record.owner = owner;
    return writeHandOverRecord(installRoot, read.record);
}
