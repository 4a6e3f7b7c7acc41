/*
 * Reads, writes and removes the JSON record of an update's hand-over beside an install, and names
 * the hand-over's backup and verdict files through InstallSiblings. Reading tries this install's
 * own record first, then the record that earlier versions shared, accepted only when it names this
 * install. readRecordAt sorts a file into missing, unreadable or read, and checks every field
 * before the record counts. Removing a record or changing its owner first re-reads it, and acts
 * only when its id matches the given update. Writing goes through installsteps::writeFile.
 */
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

// The bytes of a regular file of at most `limit` bytes, read without following a link.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit, bool* missing, uid_t* owner) {
    // O_NOFOLLOW refuses a link as the last component. O_NONBLOCK keeps the open from waiting on a
    // FIFO, which the S_ISREG check then rejects.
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
        // The buffer is one byte larger than the limit, so a file that grew after fstat is caught.
        // With a limit of 16384, reading 16385 bytes returns none.
        bytes.resize(qsizetype(limit) + 1);
        qsizetype got = 0;
        for (ssize_t n = 0;
             got < bytes.size() && (n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got))) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                // Any read error other than EINTR makes the whole read fail.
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

// The record's id and shared flag are used, so a record read under the shared name finds its
// backup and verdict under shared names too.
QString HandOverRecordRead::backupPath(const InstallSiblings& siblings) const {
    return siblings.path({SiblingKind::backup, record.id, shared});
}

QString HandOverRecordRead::verdictPath(const InstallSiblings& siblings) const {
    return siblings.path({SiblingKind::verdict, record.id, shared});
}

QString handOverRecordPath(const QString& installRoot) {
    return InstallSiblings(installRoot).path(SiblingKind::record);
}

QString handOverBackupPath(const QString& installRoot, const QString& id) {
    return InstallSiblings(installRoot).path(SiblingKind::backup, id);
}

QString handOverVerdictPath(const QString& installRoot, const QString& id) {
    return InstallSiblings(installRoot).path(SiblingKind::verdict, id);
}

std::optional<HandOverOfBackup> handOverOfBackup(const QString& installRoot, const QString& backupPath) {
    const InstallSiblings siblings(installRoot);
    const std::optional<SiblingName> name = siblings.classifyPath(backupPath);
    // Anything classifyPath does not recognise as a backup of this install gives none.
    if (!name || name->kind != SiblingKind::backup) return std::nullopt;
    return HandOverOfBackup{name->id, name->shared,
                            siblings.path({SiblingKind::verdict, name->id, name->shared})};
}

QByteArray manifestDigest(const QString& folder) {
    bool missing = false;
    uid_t owner = 0;
    // A manifest lists a few hundred files; one far larger is not one.
    const std::optional<QByteArray> bytes =
        readSmallFile(folder + u'/' + kManifestName, 4 * 1024 * 1024, &missing, &owner);
    if (!bytes) return {};
    // The hex SHA-256 is 64 characters, which is the length readRecordAt demands of fromManifest.
    return QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex();
}

namespace {

// Whatever names a file beside the install must name one of this install's there and nothing else:
// the place of the old version during the swap lies inside one of its extraction folders.
bool stagedInside(const QString& staged, const InstallSiblings& siblings, bool shared) {
    // Empty means the old version lies only in the backup, so nothing needs checking.
    if (staged.isEmpty()) return true;
    const QStringList parts = staged.split(u'/');
    // The first component must be an extraction folder of this install with the same shared-ness.
    // The rest must contain no empty, "." or ".." parts, so "<extract>/old" passes and
    // "<extract>/../x" fails.
    const std::optional<SiblingName> folder = siblings.classify(parts.first());
    if (!folder || folder->kind != SiblingKind::extract || folder->shared != shared) return false;
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (parts[i].isEmpty() || parts[i] == QStringLiteral(".") || parts[i] == QStringLiteral(".."))
            return false;
    return true;
}

HandOverRecordRead readRecordAt(const QString& path, const InstallSiblings& siblings, bool shared) {
    HandOverRecordRead result;
    result.path = path;
    result.shared = shared;
    bool missing = false;
    uid_t owner = 0;
    const std::optional<QByteArray> bytes = readSmallFile(path, kMaxRecordBytes, &missing, &owner);
    // A missing file is Kind::none. Anything else stays unreadable until every check below passes.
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
    // A missing or non-object "owner" gives an empty object, so pid reads as 0 and the record is
    // refused.
    const QJsonObject owning = object.value(QStringLiteral("owner")).toObject();
    HandOverRecord& record = result.record;
    record.id = object.value(QStringLiteral("id")).toString();
    record.install = object.value(QStringLiteral("install")).toString();
    record.fromVersion = object.value(QStringLiteral("from")).toString();
    record.toVersion = object.value(QStringLiteral("to")).toString();
    record.fromManifest = object.value(QStringLiteral("fromManifest")).toString().toLatin1();
    record.staged = object.value(QStringLiteral("staged")).toString();
    record.owner.pid = owning.value(QStringLiteral("pid")).toInteger();
    // The start ticks are stored as a decimal string, matching QString::number in writeRecordAt.
    record.owner.startTicks = owning.value(QStringLiteral("start")).toString().toULongLong();
    record.owner.bootId = owning.value(QStringLiteral("boot")).toString();
    // The digest must be exactly 64 characters, the pid must be positive, and install must be a
    // bare folder name.
    if (!isPlainSiblingId(record.id) || record.install.isEmpty() || record.install.contains(u'/') ||
        record.fromManifest.size() != 64 || record.owner.pid <= 0 ||
        !stagedInside(record.staged, siblings, shared)) {
        result.problem = QStringLiteral("a field is missing or wrong");
        return result;
    }
    // The install must be the root's own folder name, so a shared record of another install in the
    // same folder reads as unreadable.
    if (record.install != QFileInfo(siblings.root()).fileName()) {
        result.problem = QStringLiteral("it names another install folder");
        return result;
    }
    result.kind = HandOverRecordRead::Kind::read;
    return result;
}

} // namespace

HandOverRecordRead readHandOverRecord(const QString& installRoot) {
    const InstallSiblings siblings(installRoot);
    HandOverRecordRead own = readRecordAt(siblings.path(SiblingKind::record), siblings, false);
    // This install's record, even an unreadable one, takes precedence over the shared one.
    if (own.kind != HandOverRecordRead::Kind::none) return own;
    // The record earlier versions shared counts only when it names this install: any other, and
    // one that cannot be read, may be another install's, and is left to it.
    HandOverRecordRead shared = readSharedHandOverRecord(installRoot);
    // A shared record that is missing, unreadable or another install's is ignored, and the own
    // result (none) is returned.
    if (shared.kind == HandOverRecordRead::Kind::read) return shared;
    return own;
}

HandOverRecordRead readSharedHandOverRecord(const QString& installRoot) {
    const InstallSiblings siblings(installRoot);
    return readRecordAt(siblings.path({SiblingKind::record, {}, true}), siblings, true);
}

namespace {

bool writeRecordAt(const QString& path, const HandOverRecord& record, QString* error = nullptr) {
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
    return installsteps::writeFile(path, QJsonDocument(object).toJson(), error);
}

} // namespace

bool writeHandOverRecord(const QString& installRoot, const HandOverRecord& record, QString* error) {
    const InstallSiblings siblings(installRoot);
    return writeRecordAt(siblings.path(SiblingKind::record), record, error);
}

bool removeHandOverRecord(const QString& installRoot, const QString& id) {
    const HandOverRecordRead read = readHandOverRecord(installRoot);
    // With no record left, there is nothing of that update to remove.
    if (read.kind == HandOverRecordRead::Kind::none) return true;
    // An unreadable record or another update's record is left in place.
    if (read.kind != HandOverRecordRead::Kind::read || read.record.id != id) return false;
    // The record is removed from where it was read, so a shared record goes under its shared name.
    return installsteps::removeFile(read.path);
}

bool handOverTo(const QString& installRoot, const QString& id, const ProcessIdentity& owner) {
    HandOverRecordRead read = readHandOverRecord(installRoot);
    if (read.kind != HandOverRecordRead::Kind::read || read.record.id != id) return false;
    // When the owner already matches, nothing is rewritten.
    if (read.record.owner == owner) return true;
    read.record.owner = owner;
    // Written back where it was read: a shared record stays one, so that its backup and verdict keep
    // matching it.
    return writeRecordAt(read.path, read.record);
}
