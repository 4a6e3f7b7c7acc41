#pragma once

#include "app/ending/TabEndings.h"
#include "app/session/SessionFormat.h"
#include "app/session/SessionRestore.h"
#include "app/session/SessionStore.h"
#include "app/tabs/EditorTabFiles.h"
#include "app/tabs/TabBars.h"
#include "app/tabs/TabList.h"
#include "app/tabs/TabObserver.h"
#include "app/tabs/TabPages.h"
#include "app/window/BellPreviewInset.h"
#include "app/window/WindowHost.h"
#include "app/workspace/MissingShellNotice.h"
#include "app/workspace/ShellStartQueue.h"
#include "bell/BellHost.h"
#include "platform/RequiredWire.h"
#include "terminalview/PaneSettings.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class BellManager;
class ContentView;
class Defaults;
class FooterBarView;
class HeaderBarView;
class QWidget;
class SplitContainer;
class TerminalView;
class TerminalViewHost;
class ToastService;
class WindowState;

// The open tabs: terminal tabs with their splits and shells, the order and the active one, showing,
// switching and closing them, and the saved tabs across starts. Its parts keep the pages in the
// content view (`TabPages`) and push the tabs' state into the header and footer (`TabBars`); the
// editor tabs' files, each tab's git panel and the panes' questions belong to the owners it is
// handed (`EditorTabFiles`, `TabObserver`, `TerminalViewHost`). The controller makes one, hands it
// the content view with its header and footer once the window is built, and routes the commands of
// the menus, keys and buttons to it. The bell asks it about the tabs and, through the window's
// state it is given, about the window.
class Workspace : public QObject, public BellHost, public WindowHost, private TabEndingsHost {
    Q_OBJECT
    // The closures below that its owner must set; checked once the wiring is done.
    RequiredWires wires_;

public:
    Workspace(Defaults& defaults, ToastService& toasts, const WindowState& window, QObject* parent = nullptr);
    ~Workspace() override;

    // The pages go into `content`, below `header`; both bars show the tabs' state.
    void attach(ContentView* content, HeaderBarView* header, FooterBarView* footer);

    // ---- What the tabs need of the program around them --------------------------------------------
    // The owner each new pane is made with; set before the first tab opens.
    void setPaneHost(TerminalViewHost& host) { paneHost_ = &host; }
    // The owner of what else belongs to each tab (its git panel), told of the tabs' life.
    void setTabObserver(TabObserver& observer) { observer_ = &observer; }
    // The editor tabs' files: the close question's Save and the saved editor tabs go to them.
    void setEditorFiles(EditorTabFiles& files) {
        editorFiles_ = &files;
        endings_.setEditorFiles(files);
    }
    // Every way of ending what runs in the tabs (closing tabs and panes, switching shells, ending
    // a pane's program), each through the one door, which the program's own end passes too.
    TabEndings& endings() { return endings_; }
    // The bell handler; BellManager::shared() unless another was set.
    BellManager& bell() const;
    void setBellManager(BellManager* bell) { bell_ = bell; }
    // The closures of this class that must be set before it is used.
    const RequiredWires& requiredWires() const { return wires_; }
    // The settings a new pane starts with.
    Required<PaneSettings()> paneSettings{wires_, "paneSettings"};
    // The tab pages' rectangle: the terminal area less the side-panel column.
    Required<QRect()> pageFrame{wires_, "pageFrame"};
    // The pages changed: they and the side-panel column are laid out again.
    Required<void()> onPagesChanged{wires_, "onPagesChanged"};
    // The window's title follows the active shell's.
    Required<void(const QString& title)> onWindowTitle{wires_, "onWindowTitle"};
    // Closing the last tab's page hides the window instead; a bell notification answered shows it.
    Required<void()> onHideWindow{wires_, "onHideWindow"};
    Required<void()> onShowWindow{wires_, "onShowWindow"};
    // The bell's flash dims and restores the tray icon.
    Required<void(bool dimmed)> onStatusItemDimmed{wires_, "onStatusItemDimmed"};
    // The last tab's shell ended: the program asks whether to quit; `onCancelled` runs when it stays.
    Required<void(std::function<void()> onCancelled)> onLastShellEnded{wires_, "onLastShellEnded"};
    // Another tab is shown: a scrollback search ends.
    Required<void()> onTabSwitched{wires_, "onTabSwitched"};
    // The saved tabs carry the window's frame and the side-panel column's state with them.
    Required<void(session::SessionSnapshot&)> onSaveWindowState{wires_, "onSaveWindowState"};
    Required<void(const session::RestorePlan&)> onRestoreWindowState{wires_, "onRestoreWindowState"};

    // ---- BellHost (WorkspaceBell.cpp) ------------------------------------------------------------
    bool isWindowVisible() const override;
    qreal windowAlpha() const override;
    bool isWindowKey() const override;
    bool isWindowOnCurrentDesktop() const override;
    bool isPaneOnShow(const BellPane& pane) const override;
    std::optional<int> tabIndexOfPrimaryPane(const BellPane& pane) const override;
    QString tabCustomName(int index) const override;
    QString tabShownName(int index) const override;
    bool markTabBell(int index) override;
    void setStatusItemDimmed(bool dimmed) override;
    QWidget* bellPreviewParent() override;
    int bellPreviewTop() const override;
    void bellPreviewHeightChanged(int height, int durationMs, const QEasingCurve& curve) override;
    void focusActiveTerminal() override;
    void showWindowForNotification(BellPane* pane) override;
    // The room an open bell preview takes at the top of the terminal area.
    BellPreviewInset& bellPreviewInset() { return bellPreviewInset_; }
    const BellPreviewInset& bellPreviewInset() const { return bellPreviewInset_; }

    // ---- The tabs, their pages and what the bars show of them ---------------------------------------
    TabList& tabs() { return tabs_; }
    const TabList& tabs() const { return tabs_; }
    // The pages in the content view, and what the header's strip and the footer show of the tabs
    // (pushed in after every change).
    TabPages& pages() { return pages_; }
    TabBars& bars() { return bars_; }

    // ---- Tabs --------------------------------------------------------------------------------
    // A terminal tab with the default shell.
    void addTab() override;
    // Appends a terminal tab running `shell` in `cwd` (none: the view's default folder), coloured by
    // `colorHue` (none: a random hue), its history named `tabId` (none: a new one), and shows it.
    void createTab(const QString& shell, const std::optional<QString>& cwd = std::nullopt,
                   std::optional<double> colorHue = std::nullopt,
                   const std::optional<QString>& tabId = std::nullopt);
    // Adds a new tab's page over the others, shows it with a fade and gives `focus` the keyboard;
    // the page before it is hidden.
    void presentTab(TabState tab, QWidget* focus);
    // Closes a tab the user agreed to end (an answered question, or nothing at stake). The last
    // tab stays.
    void endTab(int index, const EndingConsent& consent) override;
    void reorderTab(int from, int to);
    // Shows another tab with a short cross-fade.
    void switchToTab(int index);
    // The previous and next tab, wrapping around at the ends.
    void selectPreviousTab();
    void selectNextTab();
    // The header's rename: a name, or none for the default title. A stale index changes nothing.
    void renameTab(int index, const std::optional<QString>& name);
    // Each shell gets its hang-up now; the tab list is empty after.
    void releaseAllPanes();

    // ---- WindowHost: the keyboard, the cursor's look and the panes' sizes -------------------------
    // Gives the keyboard to the active tab's editor or terminal.
    void focusActivePage() override;
    // The active tab's terminal, repainted.
    void focusTerminalOfActiveTab() override;
    void holdPaneSizes(bool hold) override;
    void repaintActivePane() override;

    // ---- Splits ------------------------------------------------------------------------------
    // Splits the active tab side by side (vertical) or one above the other, closes its split (asking
    // first while the second pane runs a program), or, when it is split the other way, turns the
    // split that way with both sessions kept.
    void toggleSplit(bool vertical);
    // Ends a pane the user agreed to end; its shell is hung up.
    void endPane(TerminalView* pane, const EndingConsent& consent) override;
    // Moves the keyboard to the other pane of the split active tab.
    void switchSplitPane();
    // What the second pane's shell ending does: the split closes, the tab stays.
    std::function<void()> makeSecondaryExitHandler(SplitContainer* container, TerminalView* secondary);

    // ---- Saved tabs --------------------------------------------------------------------------
    // Writes the open tabs, the active tab, the window frame and the side-panel state. Skipped
    // while a restore runs; the restore saves once when it is done.
    void saveSession();
    // Rebuilds the saved tabs; false when nothing was saved.
    bool restoreSession();
    // Asked between two restored tabs: true stops the restore there (a signal to end the program
    // came). The tabs made so far stay, but nothing is saved from then on: the saved tabs on disk
    // are the whole list, these only a part of it.
    std::function<bool()> shouldStopRestore;
    bool restoreWasCut() const { return restoreCut_; }
    // A restore starts only the shells of the tab on show; `ready` runs once that tab is ready (its
    // shell printed its first output or could not start, an editor at once, a silent shell after
    // kShownTabPatienceMs), on a later turn of the event loop.
    void whenShownTabReady(std::function<void()> ready);
    static constexpr int kShownTabPatienceMs = 2000;
    // Starts the other restored tabs' shells behind the one on show, a few per turn of the loop.
    void startShellsBehind() { shellStarts_.begin(); }
    // The restored panes whose shell has not started yet.
    int shellsWaitingToStart() const { return shellStarts_.waiting(); }

private:
    // Sets what the tab's primary pane reports: its title names the window, and its shell ending
    // closes the tab (or, in the last tab, asks to quit).
    void watchPrimaryPane(TerminalView* view);
    // Every way a tab comes on show goes through here: what belongs to it follows it, the
    // window's title among them.
    void tabCameOnShow(TabState& tab);
    // The window is named by the program in the shown tab's primary pane.
    void showWindowTitle();
    void hideWindowForClose() override { onHideWindow(); }
    TerminalView* newPane(const QRect& frame, const QString& shell, const QString& cwd, const QString& tabId);

    session::SessionSnapshot sessionSnapshot() const;
    session::PaneSnapshot paneSnapshot(const TerminalView& view) const;
    void restoreTerminalTab(const session::RestoreTab& entry);

    Defaults& defaults_;
    const WindowState& window_;
    TerminalViewHost* paneHost_ = nullptr;
    TabObserver* observer_ = nullptr;
    EditorTabFiles* editorFiles_ = nullptr;
    BellManager* bell_ = nullptr;
    BellPreviewInset bellPreviewInset_;
    TabList tabs_;
    TabPages pages_{tabs_};
    TabBars bars_{tabs_};
    TabEndings endings_{*this, tabs_, bars_};
    MissingShellNotice missingShell_;
    SessionStore sessionStore_;
    ShellStartQueue shellStarts_;
    ToastService& toasts_;
    ContentView* contentView_ = nullptr;
    bool restoreCut_ = false;
};
