#include "updater/Installer.h"

#include "localisation/Loc.h"
#include "updater/ArchiveExtractor.h"
#include "updater/HandOverRecord.h"
#include "updater/InstallLock.h"
#include "updater/InstallManifest.h"
#include "updater/InstallSteps.h"
#include "updater/MinisignVerifier.h"
#include "updater/ProcessIdentity.h"
#include "updater/RunCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

bool identifierAccepted(const QString& running, const QString& incoming) {
    // A manifest without an identifier proves nothing about what it installs: refused.
    if (running.isEmpty() || incoming.isEmpty()) return false;
    return running == incoming || (running == kLegacyAppIdentifier && incoming == kAppIdentifier);
}

// The room left on the file system that holds `folder`, and the size of its blocks; none when the
// system does not say.
struct Room {
    qint64 freeBytes = 0;
    qint64 blockSize = 4096;
};
std::optional<Room> roomAt(const QString& folder) {
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0 || st.f_frsize == 0) return std::nullopt;
    // The blocks kept for the administrator are room for a process that runs as one.
    const qint64 blocks = qint64(::geteuid() == 0 ? st.f_bfree : st.f_bavail);
    return Room{blocks * qint64(st.f_frsize), qint64(st.f_frsize)};
}

// Megabytes with one decimal: what is needed rounded up, what is free rounded down, so that the two
// never read alike when the one is more than the other.
std::string megabytes(qint64 bytes, bool roundUp) {
    const double tenths = double(bytes) / (1024.0 * 1024.0) * 10.0;
    QString text = QString::number((roundUp ? std::ceil(tenths) : std::floor(tenths)) / 10.0, 'f', 1);
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text.toStdString();
}

UpdateError noSpace(qint64 needed, qint64 free) {
    return UpdateError::checker(updatecode::kExtractFailed,
                                [needs = megabytes(needed, true), left = megabytes(free, false)] {
                                    return Loc::updNoSpace(needs, left);
                                });
}

bool mayWrite(const QString& folder) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The first place the update writes that this process may not write, before anything is written:
// the folder that holds the install (the extraction, the record, the backup's and the verdict's
// names), the install's own folder (it moves into and out of the extraction folder, which rewrites
// its link to its parent), and every folder inside it (the old version is removed from there once
// the new one has come up). None when every one may be written.
std::optional<QString> firstPlaceNotWritable(const InstallSiblings& siblings) {
    if (!mayWrite(siblings.parent())) return siblings.parent();
    if (!mayWrite(siblings.root())) return siblings.root();
    // In a folder with the sticky bit, only the owner of an entry or of the folder may move it.
    struct stat parent {};
    struct stat root {};
    if (::geteuid() != 0 && ::stat(QFile::encodeName(siblings.parent()).constData(), &parent) == 0 &&
        ::lstat(QFile::encodeName(siblings.root()).constData(), &root) == 0 && (parent.st_mode & S_ISVTX) &&
        parent.st_uid != ::geteuid() && root.st_uid != ::geteuid())
        return siblings.root();
    QDirIterator it(siblings.root(),
                    QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = it.next();
        if (!mayWrite(folder)) return folder;
    }
    return std::nullopt;
}

// "v1.2.0" and "1.2.0" name the same version; nothing else is loosened.
QString bareVersion(const QString& version) {
    const QString trimmed = version.trimmed();
    return trimmed.startsWith(u'v') || trimmed.startsWith(u'V') ? trimmed.mid(1) : trimmed;
}

// Why an update may not begin while a hand-over's record of this install lies beside it, in words
// that say what to do; none without one.
std::optional<QString> pendingHandOver(const QString& root) {
    const HandOverRecordRead read = readHandOverRecord(root);
    switch (read.kind) {
    case HandOverRecordRead::Kind::none:
        return std::nullopt;
    case HandOverRecordRead::Kind::unreadable:
        return QStringLiteral("the record of an earlier update at %1 cannot be read (%2); if no update of "
                              "this install is running, remove that file, then update again")
            .arg(read.path, read.problem);
    case HandOverRecordRead::Kind::read:
        break;
    }
    if (processState(read.record.owner) == ProcessState::gone)
        return QStringLiteral("an earlier update of this install was cut short; start Dunmar again to finish "
                              "it, then update again");
    return QStringLiteral("another update of this install is being handed over (process %1); update again "
                          "once it has ended")
        .arg(read.record.owner.pid);
}

} // namespace

std::optional<QString> linkLeavingFolder(const QString& folder) {
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir top(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileInfo().isSymLink()) continue;
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
        const QString inside = top.relativeFilePath(path);
        if (length < 0 || length == ssize_t(sizeof target) ||
            !linkStaysInside(inside, QFile::decodeName(QByteArray(target, int(length)))))
            return inside;
    }
    return std::nullopt;
}

std::variant<InstalledUpdate, UpdateError> installUpdate(const InstallRequest& request) {
    // The archive is of no further use whatever happens, and a refused one must not linger.
    struct RemoveArchive {
        QString path;
        ~RemoveArchive() { QFile::remove(path); }
    } removeArchive{request.archivePath};

    QString why;
    if (!verifyMinisignFile(request.archivePath, request.signature, request.publicKey, &why))
        return UpdateError::checker(updatecode::kVerificationFailed, Loc::updSignatureFailed);

    // An install reached through a link is updated where it lies, as the program that runs from it
    // sees it: the link stays as the user made it and leads to the new version. Swapped itself, it
    // would become the new version's folder and leave the old one behind it unknown to the rollback.
    const QString resolved = QFileInfo(request.installRoot).canonicalFilePath();
    const InstallSiblings siblings(resolved.isEmpty() ? request.installRoot : resolved);
    const QString& root = siblings.root();
    const QString& parent = siblings.parent();
    if (const std::optional<QString> place = firstPlaceNotWritable(siblings))
        return UpdateError::checker(updatecode::kNoWritePermission, [where = place->toStdString()] {
            return Loc::updNoWritePermission(where);
        });
    const auto moveFailed = [](const QString& reason) {
        return UpdateError::checker(updatecode::kMoveOldFailed,
                                    [why = reason.toStdString()] { return Loc::updMoveOldFailed(why); });
    };
    // A start clearing what an interrupted update left, or a rollback, must not meet this one.
    const InstallLock lock(root, kInstallLockPatienceMs);
    // The lock is the folder's: the update under way may be another install's there.
    if (lock.busy())
        return moveFailed(
            QStringLiteral("another update in %1 is under way; update again once it has ended").arg(parent));
    // Another update's hand-over, running or cut short, is seen through before a new one begins.
    if (const std::optional<QString> pending = pendingHandOver(root)) return moveFailed(*pending);

    const QString staging = siblings.fresh(SiblingKind::extract);
    struct RemoveStaging {
        QString path;
        ~RemoveStaging() { installsteps::removeTree(path); }
    } removeStaging{staging};

    const auto extractFailed = [](const QString& reason) {
        return UpdateError::checker(updatecode::kExtractFailed,
                                    [why = reason.toStdString()] { return Loc::updExtractFailed(why); });
    };
    // A disk too small is said before a byte is written, when the system tells how much room is left.
    const qint64 limit = unpackedLimitFor(request.archivePath);
    const std::optional<Room> room = roomAt(parent);
    UnpackedSize unpacked;
    if (const std::optional<ExtractFailure> refused =
            checkArchiveEntries(request.archivePath, limit, &unpacked, room ? room->blockSize : 4096))
        return extractFailed(refused->reason);
    if (room && unpacked.onDisk > room->freeBytes) return noSpace(unpacked.onDisk, room->freeBytes);
    installsteps::step("extract", staging);
    if (const std::optional<ExtractFailure> failure = extractArchive(request.archivePath, staging, limit)) {
        if (failure->noSpace) {
            // Something else took the room meanwhile: what is free once this update's part is gone.
            installsteps::removeTree(staging);
            const std::optional<Room> left = roomAt(parent);
            return noSpace(unpacked.onDisk, left ? left->freeBytes : 0);
        }
        if (failure->cannotOpen)
            return UpdateError::checker(updatecode::kExtractOpen, [why = failure->reason.toStdString()] {
                return Loc::updExtractOpenFailed(why);
            });
        return extractFailed(failure->reason);
    }

    const std::optional<QString> newInstall = findInstallFolder(staging);
    if (!newInstall) return UpdateError::checker(updatecode::kNoInstallInArchive, Loc::updNoInstallFolder);
    // A link may lead anywhere inside the install, never beside it: once in place, "../x" would
    // name another program's files, and ".." the folder that holds every install.
    if (const std::optional<QString> link = linkLeavingFolder(*newInstall))
        return extractFailed(QString::fromStdString(Loc::updLinkLeaves(link->toStdString())));
    const std::optional<InstallManifest> manifest = readInstallManifest(*newInstall);
    const QString executableName = manifest ? manifest->executable : kDefaultExecutableName;
    if (!isExecutableFile(*newInstall + u'/' + executableName))
        return UpdateError::checker(updatecode::kNoExecutable, Loc::updNoExecutable);
    if (!manifest || !identifierAccepted(request.runningIdentifier, manifest->identifier))
        return UpdateError::checker(updatecode::kVerificationFailed, Loc::updIdentifierMismatch);
    if (bareVersion(manifest->version).isEmpty() ||
        bareVersion(manifest->version) != bareVersion(request.releaseTag))
        return UpdateError::checker(
            updatecode::kVerificationFailed,
            [held = manifest->version.toStdString(), release = request.releaseTag.toStdString()] {
                return Loc::updVersionMismatch(held.empty() ? Loc::updVersionNone() : held, release);
            });
    if (const std::optional<QString> fault = installFault(*newInstall)) return extractFailed(*fault);
    // The new version runs here, or it does not take the install's place: once it has, a copy that
    // cannot run would be what every start meets.
    const QString newExecutable = *newInstall + u'/' + executableName;
    installsteps::step("check", newExecutable);
    if (const std::optional<QString> why =
            whyItDoesNotRun(newExecutable, bareVersion(manifest->version), request.runCheckTimeoutMs))
        return UpdateError::checker(updatecode::kDoesNotRun,
                                    [why = why->toStdString()] { return Loc::updDoesNotRun(why); });
    installsteps::makeDurable(*newInstall);

    // The hand-over begins here, with its record: from now on the new version is not trusted until
    // a new copy has come up, and a start that finds this process gone puts the old version back,
    // wherever the swap was cut. The old version's manifest tells it from the new one.
    const QString id = newUuid();
    const QString backup = siblings.path(SiblingKind::backup, id);
    HandOverRecord record;
    record.id = id;
    record.install = QFileInfo(root).fileName();
    const std::optional<InstallManifest> oldManifest = readInstallManifest(root);
    record.fromVersion = oldManifest ? oldManifest->version : QString();
    record.toVersion = bareVersion(manifest->version);
    record.fromManifest = manifestDigest(root);
    record.staged = QDir(parent).relativeFilePath(*newInstall);
    record.owner = processIdentity(::getpid()).value_or(ProcessIdentity{::getpid(), 0, {}});
    QString error;
    if (record.fromManifest.isEmpty()) return moveFailed(QStringLiteral("the install has no manifest"));
    // Nothing has moved yet: what failed is the record, named with the system's reason (a disk that
    // filled meanwhile).
    if (!writeHandOverRecord(root, record, &error))
        return moveFailed(
            QStringLiteral("the record of this update could not be written at %1 (%2); the install "
                           "is as it was")
                .arg(siblings.path(SiblingKind::record), error));
    // Every failure below leaves the old version in place: the record goes with it. Where the old
    // version is stranded beside the install, the record and the folder that holds it stay, so that
    // the next start puts it back.
    struct EndHandOver {
        QString root;
        QString id;
        bool keep = false;
        ~EndHandOver() {
            if (!keep) removeHandOverRecord(root, id);
        }
    } endHandOver{root, id};
    const auto stranded = [&](const QString& at) {
        endHandOver.keep = true;
        removeStaging.path.clear();
        return UpdateError::checker(updatecode::kPlaceNewFailed,
                                    [why = error.toStdString(), where = at.toStdString()] {
                                        return Loc::updInstallFailedStranded(why, where);
                                    });
    };

    // The swap is one step: the install's name holds the whole old version or the whole new one,
    // at every moment. The old version then takes the backup's name beside it.
    switch (installsteps::exchange(*newInstall, root, &error)) {
    case installsteps::Exchange::done:
        if (!installsteps::rename(*newInstall, backup, &error)) {
            // The old version would go with the extraction folder: it takes its name back first.
            if (installsteps::exchange(*newInstall, root) != installsteps::Exchange::done)
                return stranded(*newInstall);
            return moveFailed(error);
        }
        break;
    case installsteps::Exchange::unsupported:
        // A file system that cannot swap two names: two renames, with the old version back in
        // place when the second fails. A start after a kill between them puts the backup back.
        if (!installsteps::rename(root, backup, &error)) return moveFailed(error);
        if (!installsteps::rename(*newInstall, root, &error)) {
            if (!installsteps::rename(backup, root)) return stranded(backup);
            return UpdateError::checker(updatecode::kPlaceNewFailed, [why = error.toStdString()] {
                return Loc::updInstallFailedRolledBack(why);
            });
        }
        break;
    case installsteps::Exchange::failed:
        return UpdateError::checker(updatecode::kPlaceNewFailed, [why = error.toStdString()] {
            return Loc::updInstallFailedRolledBack(why);
        });
    }
    installsteps::makeDurable(parent);
    endHandOver.keep = true;
    return InstalledUpdate{root, root + u'/' + executableName, backup};
}

std::optional<QString> rollBackUpdate(const InstalledUpdate& installed) {
    const auto failed = [&installed](const QString& why) {
        return QString::fromStdString(
            Loc::updRestoreFailed(why.toStdString(), installed.backupPath.toStdString()));
    };
    // The new install goes only when there is a whole old one to put in its place.
    if (const std::optional<QString> fault = installFault(installed.backupPath)) return failed(*fault);
    const InstallLock lock(installed.installRoot, kInstallLockPatienceMs);
    if (lock.busy()) return failed(QStringLiteral("another update in the folder that holds it is under way"));
    const InstallSiblings siblings(installed.installRoot);
    // The hand-over ends with the old version back: its verdict goes, and its record last, so that
    // a start after a kill before then finishes what is left.
    const std::optional<HandOverOfBackup> handOver =
        handOverOfBackup(installed.installRoot, installed.backupPath);
    const auto endHandOver = [&installed, &handOver] {
        if (!handOver) return;
        installsteps::removeFile(handOver->verdictPath);
        removeHandOverRecord(installed.installRoot, handOver->id);
    };
    QString error;
    switch (installsteps::exchange(installed.backupPath, installed.installRoot, &error)) {
    case installsteps::Exchange::done:
        // The old version is in place; the new one, now under the backup's name, goes. Should that
        // be cut short, the next start clears it.
        installsteps::discard(installed.backupPath, siblings);
        endHandOver();
        return std::nullopt;
    case installsteps::Exchange::unsupported:
        if (QFileInfo::exists(installed.installRoot) &&
            !installsteps::discard(installed.installRoot, siblings))
            return failed(QString::fromLocal8Bit(std::strerror(ENOTEMPTY)));
        if (!installsteps::rename(installed.backupPath, installed.installRoot, &error)) return failed(error);
        endHandOver();
        return std::nullopt;
    case installsteps::Exchange::failed:
        break;
    }
    return failed(error);
}

bool removeUpdateBackup(const QString& backupPath, const QString& installRoot) {
    const QFileInfo backup(backupPath);
    if (!handOverOfBackup(installRoot, backupPath) || !backup.isDir() || backup.isSymLink()) return false;
    // Out of the way in one step first: the watcher of the hand-over takes the backup's name going
    // as the new copy's report, and must never find a half-removed backup to restore.
    return installsteps::discard(backup.absoluteFilePath(), InstallSiblings(installRoot));
}
