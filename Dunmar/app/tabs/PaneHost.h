#pragma once

#include "terminalview/TerminalViewHost.h"

#include <QPointer>
#include <QWidget>

class ActionHandler;
class SettingsPanelController;
class ShellFollow;
class SidebarMenuHost;
class ToastService;
class WindowController;
class Workspace;
struct SubsystemServices;

// The owner every terminal pane is made with. A pane asks one object, but its questions have
// several owners: the tabs (a switched shell, the bell, the output their titles follow), the side panels (the
// check marks of the menu), the settings panel, the window, the palette's search and the remote viewer. This
// is the panes' one door to them; it holds no state of its own.
class PaneHost final : public TerminalViewHost {
public:
    PaneHost(ActionHandler& actions, Workspace& workspace, const SidebarMenuHost& sidePanels,
             WindowController& window, SettingsPanelController& settings, SubsystemServices& services,
             ShellFollow& shellFollow, ToastService& toasts);

    // The content view, over which in-window questions are shown, and the version button in it.
    void attach(QWidget* content, QWidget* versionButton);

    bool perform(Action action) override;
    void switchShell(TerminalView* view, int shellIndex) override;
    void ringBell(TerminalView* view) override;
    void shellOutputArrived(TerminalView* view) override;
    const std::vector<SearchHighlight>& searchHighlights(const TerminalView* view) const override;
    int searchCurrentIndex(const TerminalView* view) const override;
    bool isRemoteStreamConnected() const override;
    void sendRemoteOutput(const QString& text) override;
    bool isShown(Action togglePanel) const override;
    bool isSettingsOpen() const override;
    void hideSettings() override;
    bool isCommandPaletteShown() const override;
    void dismissCommandPalette() override;
    bool isModalOverlayShown() const override;
    std::optional<double> secondsSinceLastHide() const override;
    bool versionButtonContains(const QPoint& globalPos) const override;
    void handleBorderHover(bool nearEdge) override;
    bool isUserResizingWindow() const override;

private:
    ActionHandler& actions_;
    Workspace& workspace_;
    const SidebarMenuHost& sidePanels_;
    WindowController& window_;
    SettingsPanelController& settings_;
    SubsystemServices& services_;
    ShellFollow& shellFollow_;
    ToastService& toasts_;
    QPointer<QWidget> content_;
    QPointer<QWidget> versionButton_;
};
