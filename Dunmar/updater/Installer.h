#pragma once

#include "updater/InstallSiblings.h"
#include "updater/RunCheck.h"
#include "updater/UpdateError.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

// Replaces an install with the one in a verified release archive. Nothing is extracted before the
// archive's signature has been checked and every place the update writes has been found writable;
// the new install is unpacked beside the old one (the same file system), checked whole, and its
// executable run once to show that it runs here; and the swap is one step that exchanges the two: the
// install's name holds the whole old version or the whole new one at every moment, and the old one then lies
// beside it as the backup. Right before the swap the hand-over's record is written beside the
// install, naming this process: until a new copy has said that it came up, the new version is not
// trusted, and a start that finds this process gone puts the old one back. Every failure leaves the
// old install as it was, and the archive is removed on every path. Blocking: run it off the main
// thread.
struct InstallRequest {
    QString archivePath;
    QByteArray signature; // the archive's minisign signature file
    QByteArray publicKey; // the key it must verify against
    QString installRoot;  // the running install's folder
    QString runningIdentifier;
    // The release's tag ("v1.2.0"): the archive's manifest must name this very version, so that an
    // older signed archive served under a newer tag does not install.
    QString releaseTag;
    // How long the new version has to answer the check that it runs here (see RunCheck.h).
    int runCheckTimeoutMs = kCheckRunsTimeoutMs;
};

struct InstalledUpdate {
    QString installRoot;
    QString executablePath; // the new install's executable
    QString backupPath;     // the old install, kept until the new copy has started
};

std::variant<InstalledUpdate, UpdateError> installUpdate(const InstallRequest& request);

// Puts the old install back after the new one did not start: the backup and the install exchange
// their names in one step, and the new version, now under the backup's name, is removed; the
// hand-over's verdict and then its record go last. None on success, else the reason (the backup
// stays where it is, and the reason names it).
std::optional<QString> rollBackUpdate(const InstalledUpdate& installed);

// The new copy started well under a watcher that takes the backup's going as its report (one of an
// earlier version, which writes no hand-over record): the backup goes. Only a folder beside
// `installRoot` named as its backup is removed, whatever path the command line handed over.
bool removeUpdateBackup(const QString& backupPath, const QString& installRoot);

// How long a swap or a rollback waits for another one on the same install.
inline constexpr int kInstallLockPatienceMs = 10000;

// The first link below `folder` whose target leaves it (absolute, or climbing above it), as its path
// inside the folder; none when every link stays inside.
std::optional<QString> linkLeavingFolder(const QString& folder);
