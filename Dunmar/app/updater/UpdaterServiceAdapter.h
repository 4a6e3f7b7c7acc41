#pragma once

#include "app/ending/EndingDoor.h"
#include "localisation/LocText.h"
#include "updater/UpdaterHost.h"
#include "updater/UpdaterService.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>

class Defaults;
class InstanceServer;
class TerminationController;
class ToastService;
class WindowController;
class Workspace;

// What the entry point hands the updater: the single instance it holds (the lock's descriptor, -1
// for none, and the socket it listens on) and what the copy before this one said on the command
// line: "--post-update <backup folder>", "--report-to <verdict file>", "--update-failed <why>" and
// "--undone-version <version>".
struct UpdaterLaunch {
    int lockFd = -1;
    InstanceServer* instanceServer = nullptr;
    std::optional<QString> previousInstallBackup;
    std::optional<QString> handOverReport;
    std::optional<QString> previousUpdateFailure;
    std::optional<QString> previousUpdateUndoneVersion;
    // What the start did with the leftovers of an interrupted update beside the install.
    LocText leftoverNotice;
};

// The program as the updater sees it: toasts in its window, the setting in its store, its editor
// tabs and saved tabs, its way out, and the single instance the entry point holds.
class UpdaterServiceAdapter final : public UpdaterHost {
public:
    UpdaterServiceAdapter(ToastService& toasts, Defaults& defaults, const WindowController& window,
                          Workspace& workspace, TerminationController& termination, int lockFd,
                          InstanceServer* instanceServer);

    void showUpdateToast(const LocText& badge, const LocText& text, const QColor& badgeColor,
                         double dismissAfter, std::function<void()> onClick) override;
    void showDownloadProgressToast(double fraction) override;
    void dismissDownloadProgressToast() override;
    void dismissUpdateToast() override;
    bool autoCheckUpdates() const override;
    QString undoneUpdateVersion() const override;
    void setUndoneUpdateVersion(const QString& version) override;
    bool isWindowShown() const override;
    bool hasUnsavedEditorTabs() const override;
    void saveSessionForRelaunch() override;
    void releaseInstanceLock() override;
    void retakeInstanceLock() override;
    void quitForRelaunch() override;
    void confirmHandOver(HandOverStep step, std::function<void()> proceed,
                         std::function<void()> cancelled) override;

private:
    ToastService& toasts_;
    Defaults& defaults_;
    const WindowController& window_;
    Workspace& workspace_;
    TerminationController& termination_;
    int lockFd_;
    InstanceServer* instanceServer_ = nullptr;
    // What the user agreed to end when they chose to install: asked again at the hand-over only
    // about what started since.
    std::optional<EndingConsent> handOverConsent_;
};

// The updater as the controller's service, with the adapter above as its host.
std::unique_ptr<UpdaterService> makeUpdaterService(ToastService& toasts, Defaults& defaults,
                                                   const WindowController& window, Workspace& workspace,
                                                   TerminationController& termination, UpdaterLaunch launch);

// The argument a copy that has just installed this one passes: "--post-update <backup folder>".
std::optional<QString> postUpdateBackupArgument(int argc, char** argv);

// A freshly installed copy may start a moment before its predecessor has let the lock go: it asks
// again for a few seconds before it counts as a second instance.
int acquireLockAfterUpdate(const std::string& lockPath, std::string* problem);
