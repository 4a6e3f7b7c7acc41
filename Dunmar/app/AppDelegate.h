#pragma once

#include "app/SubsystemServices.h"
#include "app/ToastService.h"
#include "app/actions/ActionDispatcher.h"
#include "app/editor/EditorFiles.h"
#include "app/git/GitPanelPlacement.h"
#include "app/process/Termination.h"
#include "app/sidepanel/SidePanelColumn.h"
#include "app/tabs/PaneHost.h"
#include "app/tabs/ShellFollow.h"
#include "app/updater/UpdaterServiceAdapter.h"
#include "app/window/WindowController.h"
#include "app/workspace/Workspace.h"
#include "chrome/ChromeController.h"
#include "localisation/LocText.h"
#include "localisation/QtTranslations.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>

class BellManager;
class ContentView;
class Defaults;
class FooterBarView;
class HeaderBarView;
class HoverButton;
class QWidget;
class SettingsApplier;
class SettingsPanelController;

// The application controller, the composition root: it makes the owners (the open tabs, the
// window's controller, the side-panel column, the settings' applier and panel, the later
// subsystems' services), hands each the references it needs and wires their `on...` closures,
// builds the window with its header and footer at launch, and dispatches the application's
// commands. It answers no question of its own but the header's and footer's (`ChromeController`):
// each host interface is implemented by the owner that has the answers. It lives for the whole
// process, on the main thread.
class AppDelegate : public QObject, public ChromeController {
    Q_OBJECT
    friend class AppDelegateTestAccess;

public:
    static constexpr int kShowWindowDelayMs = 400;

    // `updaterLaunch` is what the entry point holds for the updater (none in tests: no lock to hand
    // over, nothing to report).
    explicit AppDelegate(Defaults& defaults, UpdaterLaunch updaterLaunch = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Registers the settings defaults, builds the window with its header and footer, restores the
    // saved tabs or opens the first one, starts the refresh timer and shows the window. Run once
    // when the main loop starts.
    void applicationDidFinishLaunching();

    // ---- What the controller holds -----------------------------------------------------------
    QWidget* window() const;
    ContentView* contentView() const { return contentView_; }
    ToastService& toasts() { return toasts_; }
    // The bell handler; BellManager::shared() unless another was set before the launch.
    BellManager& bell() const { return workspace_->bell(); }
    void setBellManager(BellManager* bell) { workspace_->setBellManager(bell); }
    // The open tabs: terminal and editor tabs, splits, the saved tabs and what the bars show of them.
    Workspace& workspace() { return *workspace_; }
    const Workspace& workspace() const { return *workspace_; }
    // The editor tabs and their files: opening, saving, the warnings, the unsaved text kept.
    EditorFiles& editorFiles() { return *editorFiles_; }
    // Showing, hiding and toggling the window, the tray icon, detaching and snapping, the size
    // memory, the mask, the global keys and the desktop's observers.
    WindowController& windowController() { return *windowController_; }
    const WindowController& windowController() const { return *windowController_; }
    // The side panels at the right: the web picker, the SSH manager, a git panel on the right.
    SidePanelColumn& sidePanels() { return *sidePanels_; }
    const SidePanelColumn& sidePanels() const { return *sidePanels_; }
    // The later subsystems as the controller calls them.
    SubsystemServices& services() { return services_; }
    // Where a stored setting is carried into the program; the command palette's setting prompts
    // store a value, then apply it here.
    SettingsApplier& settingsApplier() { return *settingsApplier_; }
    // The settings panel's opening and closing.
    SettingsPanelController& settingsPanel() const { return *settingsPanel_; }

    // The rectangle of the tab pages in the content view: between the header (below the arrow strip
    // while docked, and below an open bell preview) and the footer.
    QRect termFrame() const;

    // ---- Commands ------------------------------------------------------------------------------
    // Every application command, from the panes, the editor tabs' keys and the main menu.
    bool perform(Action action) { return actions_.perform(action); }
    ActionHandler& actions() { return actions_; }
    // Starts editing a tab's title in the header.
    void startEditingTab(int index, const QString& currentTitle);
    // SIGTERM: saves the tabs and the window geometry and quits without asking.
    void terminateWithoutConfirmation();
    // The program lost the keyboard to another one (the window's controller decides what follows).
    void applicationDidResignActive();

    // ---- ChromeController ----------------------------------------------------------------------
    bool isWindowDetached() const override { return windowController_->isDetached(); }
    // Every quit request: asks first.
    void handleQuitRequest() override;

private:
    // Launch (AppDelegate.cpp)
    void buildWindow();
    void wireHeader();
    void wireFooter();
    void layoutContent();
    void applicationWillTerminate();

    // What the owners tell each other, set once in the constructor (AppDelegateWiring.cpp).
    void wireWorkspace();
    void wireWindow();
    void wireSidePanels();
    // The window's own keys: the editor tabs' routed keys, Escape for a bell preview, the close
    // command.
    void wireWindowKeys(BorderlessWindow& window);

    Defaults& defaults_;
    // Qt's own texts (the file dialogs') in the interface's language, from the first view on.
    QtTranslations qtTranslations_;
    ActionDispatcher actions_{*this};
    std::unique_ptr<QWidget> window_;
    ContentView* contentView_ = nullptr;
    HeaderBarView* headerView_ = nullptr;
    FooterBarView* footerView_ = nullptr;
    HoverButton* versionBtn_ = nullptr;
    ToastService toasts_;
    TerminationController termination_;
    std::unique_ptr<ShellFollow> shellFollow_;
    bool launched_ = false;
    // The launch was cut short by a signal to end the program (see applicationDidFinishLaunching).
    bool launchCut_ = false;

    // The owners, each made with the references it needs.
    std::unique_ptr<WindowController> windowController_;
    std::unique_ptr<Workspace> workspace_;
    std::unique_ptr<EditorFiles> editorFiles_;
    SubsystemServices services_;
    std::unique_ptr<SidePanelColumn> sidePanels_;
    // Each tab's git panel: where it sits, its divider, its menu. The git service calls it.
    std::unique_ptr<GitPanelPlacement> gitPlacement_;
    std::unique_ptr<SettingsApplier> settingsApplier_;
    std::unique_ptr<SettingsPanelController> settingsPanel_;
    std::unique_ptr<PaneHost> paneHost_;
};
