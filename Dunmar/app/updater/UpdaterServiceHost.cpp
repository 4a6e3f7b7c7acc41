/*
 * Connects the updater to the application delegate: toasts, the auto-check setting, window
 * visibility, editor tabs, session saving and unconfirmed termination go through AppDelegate and
 * Defaults, beside the held lock and its socket. `installUpdaterService` builds the Updater around
 * this host and stores it among the delegate's services. The command-line and lock helpers at the
 * end do not use the delegate.
 */
#include "app/updater/UpdaterServiceHost.h"

#include "app/AppDelegate.h"
#include "app/process/InstanceServer.h"
#include "app/process/SingleInstanceLock.h"
#include "app/updater/DownloadProgressToast.h"
#include "platform/Defaults.h"
#include "settings/SettingsKeys.h"
#include "updater/Updater.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <sys/file.h>
#include <thread>

UpdaterServiceHost::UpdaterServiceHost(AppDelegate& app, Defaults& defaults, int lockFd,
                                       InstanceServer* instanceServer)
    : app_(app), defaults_(defaults), lockFd_(lockFd), instanceServer_(instanceServer) {}

void UpdaterServiceHost::showUpdateToast(const LocText& badge, const LocText& text, const QColor& badgeColor,
                                         double dismissAfter, std::function<void()> onClick) {
    app_.showGenericToast(badge, text, badgeColor, dismissAfter, ToastService::kDefaultIdentifier,
                          std::move(onClick));
}

void UpdaterServiceHost::showDownloadProgressToast(double fraction) {
    downloadprogress::show(app_.toasts(), fraction);
}

void UpdaterServiceHost::dismissDownloadProgressToast() {
    downloadprogress::dismiss(app_.toasts());
}

bool UpdaterServiceHost::autoCheckUpdates() const {
    return defaults_.boolean(settings::kAutoCheckUpdates);
}

bool UpdaterServiceHost::isWindowShown() const {
    const QWidget* window = app_.window();
    return window && window->isVisible();
}

bool UpdaterServiceHost::hasUnsavedEditorTabs() const {
    const std::vector<bool> dirty = app_.workspace().tabs().tabEditorDirty();
    // True as soon as one tab is dirty; with no tabs it is false.
    return std::find(dirty.begin(), dirty.end(), true) != dirty.end();
}

void UpdaterServiceHost::saveSessionForRelaunch() {
    app_.saveSession();
    // Settings are flushed right after the session is saved, so both are stored before the
    // relaunch quits.
    defaults_.synchronize();
}

void UpdaterServiceHost::releaseInstanceLock() {
    // Listening stops before the lock is released, and retaking takes the lock before listening
    // again.
    if (instanceServer_) instanceServer_->stopListening();
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);
}

void UpdaterServiceHost::retakeInstanceLock() {
    // LOCK_NB makes this return at once if another process holds the lock.
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_EX | LOCK_NB);
    if (instanceServer_) instanceServer_->listenAgain();
}

void UpdaterServiceHost::quitForRelaunch() {
    app_.terminateWithoutConfirmation();
}

Updater& installUpdaterService(AppDelegate& app, Defaults& defaults, int lockFd,
                               InstanceServer& instanceServer, std::optional<QString> previousInstallBackup,
                               std::optional<QString> previousUpdateFailure) {
    UpdaterOptions options;
    // Taken now: once an update has moved this install aside, the running executable's own path
    // names the backup.
    options.install = runningInstallOf(QCoreApplication::applicationFilePath());
    // Only the backup and failure options are set here; the other UpdaterOptions fields keep their
    // defaults.
    options.previousInstallBackup = std::move(previousInstallBackup);
    options.previousUpdateFailure = std::move(previousUpdateFailure);
    auto updater = std::make_unique<Updater>(
        std::make_unique<UpdaterServiceHost>(app, defaults, lockFd, &instanceServer), std::move(options));
    Updater& result = *updater;
    // The delegate's services own the updater; the returned reference stays valid while they keep
    // it.
    app.services().updater = std::move(updater);
    return result;
}

std::optional<QString> postUpdateBackupArgument(int argc, char** argv) {
    // The flag must be followed by a value: a trailing "--post-update" is ignored, and the first
    // one found wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--post-update") == 0) return QString::fromLocal8Bit(argv[i + 1]);
    return std::nullopt;
}

int acquireLockAfterUpdate(const std::string& lockPath, std::string* problem) {
    constexpr auto kPatience = std::chrono::seconds(5);
    constexpr auto kRetryEvery = std::chrono::milliseconds(100);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const int fd = instancelock::acquire(lockPath, problem);
        // Retries every 100 ms for up to 5 seconds; a non-empty problem stops the wait at once,
        // and at the deadline the last failing descriptor is returned.
        if (fd >= 0 || (problem && !problem->empty()) || std::chrono::steady_clock::now() >= deadline)
            return fd;
        std::this_thread::sleep_for(kRetryEvery);
    }
}
