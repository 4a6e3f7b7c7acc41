#include "app/tabs/PaneHost.h"

#include "app/SubsystemServices.h"
#include "app/settings/SettingsPanelController.h"
#include "app/tabs/ShellFollow.h"
#include "app/tabs/TerminalBellPane.h"
#include "app/window/WindowController.h"
#include "app/workspace/Workspace.h"
#include "bell/BellManager.h"
#include "chrome/AlertSheetView.h"
#include "chrome/SidePanelIds.h"
#include "chrome/SidebarContextMenu.h"

PaneHost::PaneHost(ActionHandler& actions, Workspace& workspace, const SidebarMenuHost& sidePanels,
                   WindowController& window, SettingsPanelController& settings, SubsystemServices& services,
                   ShellFollow& shellFollow, ToastService& toasts)
    : actions_(actions), workspace_(workspace), sidePanels_(sidePanels), window_(window), settings_(settings),
      services_(services), shellFollow_(shellFollow), toasts_(toasts) {}

void PaneHost::attach(QWidget* content, QWidget* versionButton) {
    content_ = content;
    versionButton_ = versionButton;
}

bool PaneHost::perform(Action action) {
    return actions_.perform(action);
}

// A pane's shell key takes the one path of every shell switch, which asks while a program runs.
void PaneHost::switchShell(TerminalView* view, int shellIndex) {
    workspace_.endings().switchShellOf(view, shellIndex);
}

void PaneHost::ringBell(TerminalView* view) {
    workspace_.bell().ring(TerminalBellPane::of(view));
}

void PaneHost::shellOutputArrived(TerminalView* /*view*/) {
    shellFollow_.outputArrived();
}

const std::vector<SearchHighlight>& PaneHost::searchHighlights(const TerminalView* view) const {
    return services_.palette->searchHighlights(view);
}

int PaneHost::searchCurrentIndex(const TerminalView* view) const {
    return services_.palette->searchCurrentIndex(view);
}

bool PaneHost::isRemoteStreamConnected() const {
    return services_.remoteStream->isConnected();
}

void PaneHost::sendRemoteOutput(const QString& text) {
    services_.remoteStream->send(text);
}

bool PaneHost::isShown(Action togglePanel) const {
    switch (togglePanel) {
    case Action::toggleGitPanel:
        return sidePanels_.isSidebarPanelShown(sidePanelId(SidePanel::git));
    case Action::toggleWebPicker:
        return sidePanels_.isSidebarPanelShown(sidePanelId(SidePanel::picker));
    case Action::toggleSSHManager:
        return sidePanels_.isSidebarPanelShown(sidePanelId(SidePanel::ssh));
    default:
        return false;
    }
}

bool PaneHost::isSettingsOpen() const {
    return settings_.isOpen();
}

// A left press in a terminal closes the panel; the press still reaches the terminal.
void PaneHost::hideSettings() {
    settings_.hide();
}

bool PaneHost::isCommandPaletteShown() const {
    return services_.palette->isCommandPaletteShown();
}

void PaneHost::dismissCommandPalette() {
    services_.palette->dismissCommandPalette();
}

// An in-window question (unsaved changes, quitting, the about panel) covers the window while it asks;
// the panes leave the pointer alone then.
bool PaneHost::isModalOverlayShown() const {
    return content_ && content_->findChild<AlertSheetView*>(QString(), Qt::FindDirectChildrenOnly);
}

// A pane does not pull the window forward on pointer entry right after it was hidden.
std::optional<double> PaneHost::secondsSinceLastHide() const {
    return window_.secondsSinceLastHide();
}

bool PaneHost::versionButtonContains(const QPoint& globalPos) const {
    return versionButton_ && versionButton_->isVisible() &&
           versionButton_->rect().contains(versionButton_->mapFromGlobal(globalPos));
}

void PaneHost::handleBorderHover(bool nearEdge) {
    window_.shape().handleBorderHover(nearEdge);
}

bool PaneHost::isUserResizingWindow() const {
    return window_.isUserResizingWindow();
}
