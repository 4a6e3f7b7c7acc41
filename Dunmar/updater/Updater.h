#pragma once

#include "localisation/LocText.h"
#include "updater/GitHubRelease.h"
#include "updater/InstallManifest.h"
#include "updater/UpdateChecker.h"
#include "updater/UpdaterService.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class UpdaterHost;

struct UpdaterOptions {
    UpdateCheckerOptions checker;
    // The install the program runs from; none for a package manager's copy or a build folder,
    // which never update themselves.
    std::optional<RunningInstall> install;
    // Handed over by the copy that installed this one: its backup, and the verdict file in which
    // this copy says that it came up (the watcher then removes the backup). Without a verdict file
    // (a watcher of an earlier version), this copy removes the backup itself once it is up.
    std::optional<QString> previousInstallBackup;
    std::optional<QString> handOverReport;
    // Handed over by the watcher that rolled a failed update back: why, shown at launch until the
    // user clicks it away, and the version that failed, which is not offered again.
    std::optional<QString> previousUpdateFailure;
    std::optional<QString> previousUpdateUndoneVersion;
    // What the start did with the leftovers of an interrupted update: said once the window is up.
    LocText leftoverNotice;
    // A new copy counts as up once its window has been on the screen and the event loop has gone
    // on turning this long since (the window may have been put away meanwhile).
    int healthyAfterMs = 3000;
    // How long the watcher waits for that before it rolls the update back.
    int healthTimeoutMs = 90000;
    // The program that watches the hand-over; the old copy's own executable (in the backup it has
    // become) when none is given.
    std::optional<QString> watcherExecutable;
    int relaunchDelayMs = 3000;
    int migrationDelayMs = 1500;
    int checkIntervalMs = 3 * 24 * 3600 * 1000;
};

// The updates as the user meets them: the silent checks after launch and every three days while
// the setting is on, the check on demand, the toasts of every outcome, the download with its
// progress, the hand-over to the installed copy, and the migration of a copy from the time of the
// former name. Lives on the main thread for the whole process.
class Updater final : public QObject, public UpdaterService {
    Q_OBJECT
public:
    Updater(std::unique_ptr<UpdaterHost> host, UpdaterOptions options, QObject* parent = nullptr);
    ~Updater() override;

    // UpdaterService. At the end of the launch the previous version's backup goes, and a copy that
    // still carries the former name's identifier moves over to the current release a moment later.
    void applicationDidFinishLaunching() override;
    void applicationWillTerminate() override;
    void scheduleUpdateCheck(double initialDelaySeconds) override;
    void manualCheckForUpdate() override;
    void installPendingUpdate() override;
    std::optional<QString> pendingReleaseTag() const override;

    void silentUpdateCheck();
    void showUpdateToast(const QString& version);
    void startUpdateDownload(const GitHubRelease& release);
    void startMigrationToDunmar();

    UpdateChecker& updateChecker() { return *updateChecker_; }
    const std::optional<GitHubRelease>& pendingRelease() const { return pendingRelease_; }
    const QTimer& updateCheckTimer() const { return updateCheckTimer_; }

    // The release's archive is in place: after a pause for the toast, hand over to the new copy
    // (asking first when a program started in a terminal tab since the user agreed to the install).
    void relaunch(const InstalledUpdate& installed);

    // How often a new copy looks at its own health, and a relaunched one whether its window is up
    // to say why the update was undone.
    static constexpr int kHealthPollMs = 250;

private:
    std::optional<UpdateError> refusalBeforeInstall() const;
    // The user agreed to end what runs: the archive is fetched, checked and put in place.
    void downloadAndInstall(const GitHubRelease& release);
    // Starts the watcher that brings the new copy up, and leaves.
    void handOver(const InstalledUpdate& installed);
    // Puts the old version back and says why.
    void undoUpdate(const InstalledUpdate& installed, std::string (*message)());
    // A release that is no later than one undone here: not offered (a newer one is).
    bool wasUndone(const GitHubRelease& release) const;
    // The new copy is up, or its end was asked for: it says so to its watcher (or, under a watcher
    // of an earlier version, removes the backup). False when that could not be written yet.
    bool keepUpdate();
    void checkHealth();
    void showNotAnInstallToast();

    std::unique_ptr<UpdaterHost> host_;
    UpdaterOptions options_;
    std::unique_ptr<UpdateChecker> updateChecker_;
    std::optional<GitHubRelease> pendingRelease_;
    QTimer updateCheckTimer_;
    QTimer firstCheck_;
    QTimer healthCheck_;
    QTimer failureToast_;
    QTimer leftoverToast_;
    bool windowSeen_ = false;
    bool updateKept_ = false;
    int upForMs_ = 0;
};
