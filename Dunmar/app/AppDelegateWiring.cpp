// What the owners tell each other: the closures the controller sets once, in its constructor. Each
// closure hands a step to the owner that has it; none answers a question itself.
#include "app/AppDelegate.h"
#include "app/process/TermSignalHandler.h"
#include "app/session/SessionRestore.h"
#include "app/settings/SettingsApplier.h"
#include "app/tabs/ActiveEditor.h"
#include "app/window/BorderlessWindow.h"
#include "app/window/ContentView.h"
#include "bell/BellManager.h"
#include "bell/BellPreviewQueue.h"
#include "chrome/HeaderBarView.h"
#include "chrome/SidePanelIds.h"
#include "terminalview/ProgramResizeGate.h"

#include <QGuiApplication>
#include <QScreen>

// Each closure captures the controller's this directly; it is stored in the workspace, which the
// controller owns through workspace_.
void AppDelegate::wireWorkspace() {
    Workspace& w = *workspace_;
    w.setPaneHost(*paneHost_);
    // These two are asked on each use rather than copied, so the workspace always gets the
    // applier's and the column's current values.
    w.paneSettings = [this] { return settingsApplier_->paneSettings(); };
    w.pageFrame = [this] { return sidePanels_->pageFrame(); };
    w.onPagesChanged = [this] { sidePanels_->layout(); };
    w.onWindowTitle = [this](const QString& title) {
        // The window is made in buildWindow, so a title that arrives before then is dropped.
        if (window_) window_->setWindowTitle(title);
    };
    w.onHideWindow = [this] { windowController_->hideWindowAnimated(); };
    w.onShowWindow = [this] { windowController_->showWindowAnimated(); };
    w.onStatusItemDimmed = [this](bool dimmed) { windowController_->tray().setDimmed(dimmed); };
    // The last shell ending asks to quit without a prompt; onCancelled is handed on for the
    // termination controller to run if the quit does not go ahead.
    w.onLastShellEnded = [this](std::function<void()> onCancelled) {
        termination_.requestQuitUnasked(std::move(onCancelled));
    };
    w.onTabSwitched = [this] { services_.palette->clearSearchState(); };
    // A restore stops early while a termination signal is pending; the check needs no controller
    // state.
    w.shouldStopRestore = [] { return TermSignalHandler::signalPending(); };
    w.bars().isTabPreviewable = [this](int index) { return services_.editor->isTabPreviewable(index); };
    w.onSaveWindowState = [this](session::SessionSnapshot& snapshot) {
        // A size a program asked for is its own, not the user's, and is not kept.
        if (window_ && !ProgramResizeGate::isProgramSize(window_.get()))
            snapshot.windowFrame = QRectF(window_->geometry());
        snapshot.webPickerOpen = sidePanels_->isWebPickerShown();
        snapshot.sshManagerOpen = sidePanels_->isSSHManagerShown();
        snapshot.sidebarOrder = sidePanels_->sidebarOrder();
        snapshot.sidebarPanelHeights = sidePanels_->sidebarPanelHeights();
    };
    w.onRestoreWindowState = [this](const session::RestorePlan& plan) {
        // A saved frame is applied only when session::frameFitsOnScreens accepts it against every
        // screen's available geometry. Otherwise the window keeps the geometry it already has.
        if (plan.windowFrame && window_) {
            QList<QRectF> visibleFrames;
            for (const QScreen* screen : QGuiApplication::screens())
                visibleFrames << QRectF(screen->availableGeometry());
            if (session::frameFitsOnScreens(*plan.windowFrame, visibleFrames))
                window_->setGeometry(plan.windowFrame->toRect());
        }
        // The column's order and heights are restored before either panel is opened.
        sidePanels_->restoreOrderAndHeights(plan.sidebarOrder, plan.sidebarPanelHeights);
        if (plan.webPickerOpen) sidePanels_->showWebPickerSidebar();
        if (plan.sshManagerOpen) sidePanels_->showSSHManager();
    };
    // An open bell preview moves the top of termFrame, so any change to its inset lays the content
    // out again.
    w.bellPreviewInset().onChanged = [this] { layoutContent(); };
}

void AppDelegate::wireWindow() {
    WindowController& c = *windowController_;
    c.setTabs(*workspace_);
    // The arrow strip shows only while docked, and termFrame sits below it then, so every docking
    // change lays the content out again.
    c.onDockingChanged = [this](bool detached) {
        if (contentView_) contentView_->setArrowStripVisible(!detached);
        layoutContent();
    };
    c.onLayoutChanged = [this] { sidePanels_->layout(); };
    c.onAppearanceChanged = [this] { settingsApplier_->followDesktopAppearance(); };
    // The palette's four closures only forward to the palette service.
    c.onCenterPalette = [this] { services_.palette->centerCommandPalette(); };
    c.onTogglePalette = [this] { services_.palette->toggleCommandPalette(); };
    c.isPaletteShown = [this] { return services_.palette->isCommandPaletteShown(); };
    c.onDismissPalette = [this] { services_.palette->dismissCommandPalette(); };
}

void AppDelegate::wireSidePanels() {
    SidePanelColumn& column = *sidePanels_;
    column.terminalFrame = [this] { return termFrame(); };
    // An unknown id, or a call before the header exists, changes nothing. Otherwise the matching
    // header button shows whether its panel is open.
    column.onPanelShown = [this](const QString& id, bool shown) {
        const std::optional<SidePanel> panel = sidePanelNamed(id);
        if (!headerView_ || !panel) return;
        switch (*panel) {
        case SidePanel::git: // the git panel has no header button
            return;
        case SidePanel::picker:
            headerView_->setWebPickerActive(shown);
            return;
        case SidePanel::ssh:
            headerView_->setSSHActive(shown);
            return;
        }
    };
    // A browser connecting snaps the window to the full right side.
    column.onBrowserConnected = [this] { windowController_->snapping().snapRightFull(); };
}

// ---- Keys routed through the window ------------------------------------------------------------

void AppDelegate::wireWindowKeys(BorderlessWindow& window) {
    // The window's closures hold a QPointer rather than this, so they do nothing (or return an
    // empty editor state) once the controller is gone.
    const QPointer<AppDelegate> self(this);
    window.editorState = [self] {
        return self ? activeeditor::state(self->workspace_->tabs()) : editorkeys::EditorState();
    };
    window.onEditorKey = [self](const editorkeys::Route& route, QKeyEvent* event) {
        if (self) activeeditor::handleKey(self->workspace_->tabs(), self->actions_, route, event);
    };
    // Returns whether Escape was used: false when no bell preview is showing, true after
    // dismissing one.
    window.onEscape = [self] {
        // Escape closes a bell preview on show without writing anything to its shell.
        if (!self || !self->bell().previews().panel()) return false;
        self->bell().dismissPreview();
        return true;
    };
    window.onPerformClose = [self] {
        if (self) self->workspace_->endings().closeCurrentTab();
    };
}
