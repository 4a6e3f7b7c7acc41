#include "updater/Installer.h"

#include "localisation/Loc.h"
#include "updater/ArchiveExtractor.h"
#include "updater/InstallManifest.h"
#include "updater/MinisignVerifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool renamePath(const QString& from, const QString& to, QString* error) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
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

// "v1.2.0" and "1.2.0" name the same version; nothing else is loosened.
QString bareVersion(const QString& version) {
    const QString trimmed = version.trimmed();
    return trimmed.startsWith(u'v') || trimmed.startsWith(u'V') ? trimmed.mid(1) : trimmed;
}

} // namespace

std::variant<InstalledUpdate, UpdateError> installUpdate(const InstallRequest& request) {
    // The archive is of no further use whatever happens, and a refused one must not linger.
    struct RemoveArchive {
        QString path;
        ~RemoveArchive() { QFile::remove(path); }
    } removeArchive{request.archivePath};

    QString why;
    if (!verifyMinisignFile(request.archivePath, request.signature, request.publicKey, &why))
        return UpdateError::checker(updatecode::kVerificationFailed, Loc::updSignatureFailed);

    const QString root = QDir::cleanPath(QFileInfo(request.installRoot).absoluteFilePath());
    const QString parent = QFileInfo(root).absolutePath();
    if (::access(QFile::encodeName(parent).constData(), W_OK) != 0)
        return UpdateError::checker(updatecode::kNoWritePermission, [where = parent.toStdString()] {
            return Loc::updNoWritePermission(where);
        });

    const QString staging = parent + u'/' + kExtractPrefix + newUuid();
    struct RemoveStaging {
        QString path;
        ~RemoveStaging() { QDir(path).removeRecursively(); }
    } removeStaging{staging};

    if (const std::optional<ExtractFailure> failure =
            extractArchive(request.archivePath, staging, unpackedLimitFor(request.archivePath))) {
        if (failure->cannotOpen)
            return UpdateError::checker(updatecode::kExtractOpen, [why = failure->reason.toStdString()] {
                return Loc::updExtractOpenFailed(why);
            });
        return UpdateError::checker(updatecode::kExtractFailed, [why = failure->reason.toStdString()] {
            return Loc::updExtractFailed(why);
        });
    }

    const std::optional<QString> newInstall = findInstallFolder(staging);
    if (!newInstall) return UpdateError::checker(updatecode::kNoInstallInArchive, Loc::updNoInstallFolder);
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

    const QString backup = parent + u'/' + kBackupPrefix + newUuid();
    QString error;
    if (!renamePath(root, backup, &error))
        return UpdateError::checker(updatecode::kMoveOldFailed,
                                    [why = error.toStdString()] { return Loc::updMoveOldFailed(why); });

    if (!renamePath(*newInstall, root, &error)) {
        // Whatever part of the new install reached the old one's place goes first, so that the
        // backup returns to an empty name rather than into a half-copied folder.
        QDir(root).removeRecursively();
        QFile::remove(root);
        if (!renamePath(backup, root, nullptr))
            return UpdateError::checker(updatecode::kPlaceNewFailed,
                                        [why = error.toStdString(), at = backup.toStdString()] {
                                            return Loc::updInstallFailedStranded(why, at);
                                        });
        return UpdateError::checker(updatecode::kPlaceNewFailed, [why = error.toStdString()] {
            return Loc::updInstallFailedRolledBack(why);
        });
    }
    return InstalledUpdate{root, root + u'/' + executableName, backup};
}

std::optional<QString> rollBackUpdate(const InstalledUpdate& installed) {
    // The new install goes only when there is an old one to put in its place.
    const QFileInfo backup(installed.backupPath);
    if (!backup.isDir() || backup.isSymLink())
        return QString::fromStdString(
            Loc::updRestoreFailed(std::strerror(ENOENT), installed.backupPath.toStdString()));
    QDir(installed.installRoot).removeRecursively();
    QString error;
    if (!renamePath(installed.backupPath, installed.installRoot, &error))
        return QString::fromStdString(
            Loc::updRestoreFailed(error.toStdString(), installed.backupPath.toStdString()));
    return std::nullopt;
}

bool removeUpdateBackup(const QString& backupPath, const QString& installRoot) {
    const QFileInfo backup(backupPath);
    const QString parent = QFileInfo(QDir::cleanPath(installRoot)).absolutePath();
    if (!backup.isAbsolute() || !backup.fileName().startsWith(kBackupPrefix) ||
        backup.absolutePath() != parent || !backup.isDir() || backup.isSymLink())
        return false;
    // Out of the way in one step first: the watcher of the hand-over takes the backup's name going
    // as the new copy's report, and must never find a half-removed backup to restore.
    const QString discarded = parent + u'/' + kDiscardPrefix + newUuid();
    if (!renamePath(backup.absoluteFilePath(), discarded, nullptr)) return false;
    return QDir(discarded).removeRecursively();
}
