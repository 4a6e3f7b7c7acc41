/*
 * Gives the updater its view of the program: toasts, the stored settings, whether the window is
 * shown, the workspace's editor tabs and session, termination, and the single-instance lock with
 * its socket. `makeUpdaterService` gathers the launch arguments into UpdaterOptions and wraps this
 * adapter in an Updater. `confirmHandOver` keeps the consent given before a download, so that the
 * question at restart covers only what started since. The two free functions at the end read the
 * command line and take the instance lock for a copy started by an update.
 */
#include "app/updater/UpdaterServiceAdapter.h"

#include "app/ToastService.h"
#include "app/process/InstanceServer.h"
#include "app/process/SingleInstanceLock.h"
#include "app/process/Termination.h"
#include "app/updater/DownloadProgressToast.h"
#include "app/window/WindowController.h"
#include "app/workspace/Workspace.h"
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

namespace {

// The release undone on this machine, kept among the user defaults.
const QString kUndoneUpdateVersionKey = QStringLiteral("updateUndoneVersion");

} // namespace

UpdaterServiceAdapter::UpdaterServiceAdapter(ToastService& toasts, Defaults& defaults,
                                             const WindowController& window, Workspace& workspace,
                                             TerminationController& termination, int lockFd,
                                             InstanceServer* instanceServer)
    : toasts_(toasts), defaults_(defaults), window_(window), workspace_(workspace), termination_(termination),
      lockFd_(lockFd), instanceServer_(instanceServer) {}

void UpdaterServiceAdapter::showUpdateToast(const LocText& badge, const LocText& text,
                                            const QColor& badgeColor, double dismissAfter,
                                            std::function<void()> onClick) {
    toasts_.showGenericToast(badge, text, badgeColor, dismissAfter, ToastService::kDefaultIdentifier,
                             std::move(onClick));
}

void UpdaterServiceAdapter::showDownloadProgressToast(double fraction) {
    downloadprogress::show(toasts_, fraction);
}

void UpdaterServiceAdapter::dismissDownloadProgressToast() {
    downloadprogress::dismiss(toasts_);
}

void UpdaterServiceAdapter::dismissUpdateToast() {
    toasts_.removeToasts(ToastService::kDefaultIdentifier);
}

bool UpdaterServiceAdapter::autoCheckUpdates() const {
    return defaults_.boolean(settings::kAutoCheckUpdates);
}

QString UpdaterServiceAdapter::undoneUpdateVersion() const {
    const QVariant stored = defaults_.object(kUndoneUpdateVersionKey);
    // Anything but a stored string, a missing key included, reads as an empty version.
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

void UpdaterServiceAdapter::setUndoneUpdateVersion(const QString& version) {
    defaults_.setValue(kUndoneUpdateVersionKey, version);
}

bool UpdaterServiceAdapter::isWindowShown() const {
    const QWidget* window = window_.borderlessWindow();
    return window && window->isVisible();
}

bool UpdaterServiceAdapter::hasUnsavedEditorTabs() const {
    const std::vector<bool> dirty = workspace_.tabs().tabEditorDirty();
    // With no editor tabs the list is empty, and this reads as nothing unsaved.
    return std::find(dirty.begin(), dirty.end(), true) != dirty.end();
}

void UpdaterServiceAdapter::saveSessionForRelaunch() {
    workspace_.saveSession();
    // Flushed right after the save, so the stored values are written out before the relaunch quits
    // this process.
    defaults_.synchronize();
}

void UpdaterServiceAdapter::releaseInstanceLock() {
    // The socket stops listening before the lock is dropped; retaking reverses the order, taking
    // the lock first and listening after it.
    if (instanceServer_) instanceServer_->stopListening();
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);
}

void UpdaterServiceAdapter::retakeInstanceLock() {
    // Non-blocking: the call returns at once, without waiting, if another process holds the lock.
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_EX | LOCK_NB);
    if (instanceServer_) instanceServer_->listenAgain();
}

void UpdaterServiceAdapter::quitForRelaunch() {
    // The user agreed through the door to end what runs; their unsaved editor text was refused
    // before. The end is not theirs to answer again.
    termination_.terminateWithoutConfirmation();
}

void UpdaterServiceAdapter::confirmHandOver(HandOverStep step, std::function<void()> proceed,
                                            std::function<void()> cancelled) {
    // A new choice to install is a new question, whatever an earlier install was allowed to end.
    if (step == HandOverStep::beforeDownload) handOverConsent_.reset();
    // Every pane that runs when the user answers, a tab opened meanwhile included.
    const auto scope = [&workspace = workspace_] {
        EndingScope panes;
        for (TerminalView* pane : workspace.tabs().allTerminalViews()) panes.panes << pane;
        return panes;
    };
    // The consent callback captures `this`, so the adapter must still exist when the door answers;
    // each consent it gets replaces the stored one.
    workspace_.endings().door().ask(
        ending::Kind::installUpdate, scope,
        [this, proceed](const EndingConsent& consent) {
            handOverConsent_ = consent;
            proceed();
        },
        std::move(cancelled),
        step == HandOverStep::beforeRestart && handOverConsent_ ? &*handOverConsent_ : nullptr);
}

std::unique_ptr<UpdaterService> makeUpdaterService(ToastService& toasts, Defaults& defaults,
                                                   const WindowController& window, Workspace& workspace,
                                                   TerminationController& termination, UpdaterLaunch launch) {
    UpdaterOptions options;
    // Taken now: once an update has moved this install aside, the running executable's own path
    // names the backup.
    options.install = runningInstallOf(QCoreApplication::applicationFilePath());
    options.previousInstallBackup = std::move(launch.previousInstallBackup);
    options.handOverReport = std::move(launch.handOverReport);
    options.previousUpdateFailure = std::move(launch.previousUpdateFailure);
    options.previousUpdateUndoneVersion = std::move(launch.previousUpdateUndoneVersion);
    options.leftoverNotice = std::move(launch.leftoverNotice);
    // The Updater takes ownership of the adapter; the launch's lock descriptor and server go to
    // the adapter, and the rest goes into the options.
    return std::make_unique<Updater>(
        std::make_unique<UpdaterServiceAdapter>(toasts, defaults, window, workspace, termination,
                                                launch.lockFd, launch.instanceServer),
        std::move(options));
}

std::optional<QString> postUpdateBackupArgument(int argc, char** argv) {
    // The value must follow the flag, so the scan stops one short of the end: with argv {prog,
    // "--post-update", "/b"} it returns "/b", a trailing flag alone yields nothing, and the first
    // match wins.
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
        // Three ways out: a descriptor, which is success; a non-empty problem, which ends the wait
        // at once; or the deadline, after which the last failing result is returned. With a null
        // `problem` only the first and last apply.
        if (fd >= 0 || (problem && !problem->empty()) || std::chrono::steady_clock::now() >= deadline)
            return fd;
        // At 100 ms between tries, the 5 seconds allow about fifty attempts.
        std::this_thread::sleep_for(kRetryEvery);
    }
}
