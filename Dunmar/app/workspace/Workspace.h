#pragma once

#include "app/session/SessionFormat.h"
#include "app/session/SessionRestore.h"
#include "app/session/SessionStore.h"
#include "app/tabs/EditorTabFiles.h"
#include "app/tabs/TabList.h"
#include "app/tabs/TabObserver.h"
#include "app/window/BellPreviewInset.h"
#include "app/window/WindowHost.h"
#include "bell/BellHost.h"
#include "terminalview/PaneSettings.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

class BellManager;
class BorderlessWindow;
class ContentView;
class Defaults;
class EditorView;
class FooterBarView;
class HeaderBarView;
class QWidget;
class SplitContainer;
class TerminalView;
class TerminalViewHost;
class ToastService;
class WindowState;

// The open tabs: terminal tabs with their splits, editor tabs, the order and the active one, the
// saved tabs across starts, and the state the header's tab strip and the footer show of them. The
// controller makes one, hands it the content view with its header and footer once the window is
// built, and routes the commands of the menus, keys and buttons to it. The bell asks it about the
// tabs and, through the window's state it is given, about the window.
class Workspace : public QObject, public BellHost, public WindowHost {
    Q_OBJECT
public:
    static constexpr int kNewPageFadeMs = 200;
    static constexpr int kClosePageFadeMs = 150;
    static constexpr int kSwitchFadeMs = 150;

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
    void setEditorFiles(EditorTabFiles& files) { editorFiles_ = &files; }
    // The bell handler; BellManager::shared() unless another was set.
    BellManager& bell() const;
    void setBellManager(BellManager* bell) { bell_ = bell; }
    // The settings a new pane starts with.
    std::function<PaneSettings()> paneSettings = [] { return PaneSettings(); };
    // The tab pages' rectangle: the terminal area less the side-panel column.
    std::function<QRect()> pageFrame = [] { return QRect(); };
    // The pages changed: they and the side-panel column are laid out again.
    std::function<void()> onPagesChanged = [] {};
    // The window's title follows the active shell's.
    std::function<void(const QString& title)> onWindowTitle = [](const QString&) {};
    // Closing the last tab's page hides the window instead; a bell notification answered shows it.
    std::function<void()> onHideWindow = [] {};
    std::function<void()> onShowWindow = [] {};
    // The bell's flash dims and restores the tray icon.
    std::function<void(bool dimmed)> onStatusItemDimmed = [](bool) {};
    // The last tab's shell ended: the program asks whether to quit; `onCancelled` runs when it stays.
    std::function<void(std::function<void()> onCancelled)> onLastShellEnded = [](std::function<void()>) {};
    // Another tab is shown: a scrollback search ends.
    std::function<void()> onTabSwitched = [] {};
    // Whether editor tab `index` offers a preview of its file.
    std::function<bool(int index)> isTabPreviewable = [](int) { return false; };
    // The saved tabs carry the window's frame and the side-panel column's state with them.
    std::function<void(session::SessionSnapshot&)> onSaveWindowState = [](session::SessionSnapshot&) {};
    std::function<void(const session::RestorePlan&)> onRestoreWindowState = [](const session::RestorePlan&) {
    };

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

    TabList& tabs() { return tabs_; }
    const TabList& tabs() const { return tabs_; }
    int activeTab() const { return tabs_.activeTab(); }
    SessionStore& sessionStore() { return sessionStore_; }

    // ---- Tabs --------------------------------------------------------------------------------
    // The shell of a new tab: "/bin/zsh", "/bin/bash" or "/bin/sh" by the setting
    // "defaultShellIndex"; any other index gives "/bin/zsh".
    QString defaultShell() const;
    void addTab();
    // Appends a terminal tab running `shell` in `cwd` (none: the view's default folder), coloured by
    // `colorHue` (none: a random hue), its history named `tabId` (none: a new one), and shows it.
    void createTab(const QString& shell, const std::optional<QString>& cwd = std::nullopt,
                   std::optional<double> colorHue = std::nullopt,
                   const std::optional<QString>& tabId = std::nullopt);
    // Closes a tab, asking first when it is an editor with unsaved changes. The last tab stays.
    void closeTab(int index);
    // The close command: the active tab, or with only one tab left, the window hides.
    void closeCurrentTab();
    void reorderTab(int from, int to);
    // Shows another tab with a short cross-fade.
    void switchToTab(int index);
    // The previous and next tab, wrapping around at the ends.
    void selectPreviousTab();
    void selectNextTab();
    // The header's rename: a name, or none for the default title. A stale index changes nothing.
    void renameTab(int index, const std::optional<QString>& name);
    // The titles of the tab strip, in tab order.
    QStringList tabTitles() const;
    // The pane with the keyboard in the active tab: its second pane when split and chosen.
    TerminalView* activePane() const;
    // Whether `view` is one of the active tab's panes.
    bool isPaneOfActiveTab(const TerminalView* view) const;
    // Every terminal pane: each tab's primary pane, then its second pane when split.
    QList<TerminalView*> allTerminalViews() const;
    // ---- WindowHost: the keyboard, the cursor's look and the panes' sizes -------------------------
    // Gives the keyboard to the active tab's editor or terminal.
    void focusActivePage() override;
    // The active tab's terminal, repainted.
    void focusTerminalOfActiveTab() override;
    void holdPaneSizes(bool hold) override;
    void repaintActivePane() override;
    // Every page takes `frame`.
    void placeTabPages(const QRect& frame);
    // The content view's child that holds the active tab's page.
    QWidget* activePageParent() const;
    // Each shell gets its hang-up now; the tab list is empty after.
    void releaseAllPanes();

    // Adds a new tab's page over the others, shows it with a fade and gives `focus` the keyboard;
    // the page before it is hidden.
    void presentTab(TabState tab, QWidget* focus);

    // ---- Splits ------------------------------------------------------------------------------
    // Splits the active tab side by side (vertical) or one above the other, closes its split (asking
    // first while the second pane runs a program), or, when it is split the other way, turns the
    // split that way with both sessions kept.
    void toggleSplit(bool vertical);
    // Moves the keyboard to the other pane of the split active tab.
    void switchSplitPane();
    // What the second pane's shell ending does: the split closes, the tab stays.
    std::function<void()> makeSecondaryExitHandler(SplitContainer* container, TerminalView* secondary);
    void updateSplitButtonState();

    // ---- Header and footer -------------------------------------------------------------------
    void updateHeaderTabs();
    void updateFooter();
    // The footer's shell buttons: restarts the active pane with the first, second or third shell.
    void switchShellOfActivePane(int shellIndex);
    // The menus' shell commands restart the active tab's primary pane, even while the second one
    // has the keyboard.
    void switchShellOfPrimaryPane(int shellIndex);

    // ---- The reset to defaults ------------------------------------------------------------------
    // Closes every split and gives each remaining pane an empty screen without scrollback.
    void closeSplitsAndClearPanes();
    // Closes the tabs after the first, but editors with unsaved changes, and shows the first.
    void closeTabsForReset();
    // The first tab's pane starts the default shell anew.
    void restartFirstShell();

    // ---- Saved tabs --------------------------------------------------------------------------
    // Writes the open tabs, the active tab, the window frame and the side-panel state. Skipped
    // while a restore runs; the restore saves once when it is done.
    void saveSession();
    // Rebuilds the saved tabs; false when nothing was saved.
    bool restoreSession();

private:
    void doCloseTab(int index);
    void putOnTopOfPages(QWidget* page);
    void hideAllPagesBut(int index);
    void crossFade(QWidget* from, QWidget* to);
    void focusWidget(QWidget* widget);
    // The program other than the shell that one of `panes` runs in the foreground, if any.
    static std::optional<QString> runningProgram(const QList<TerminalView*>& panes);
    // Runs `proceed` at once when none of `panes` runs a program, else after the user agreed to
    // end it; nothing happens when they cancel.
    void askBeforeEndingPrograms(const QList<TerminalView*>& panes, std::function<void()> proceed);
    static QList<TerminalView*> panesOf(const TabState& tab);
    void closeTerminalTab(int index);
    // A shell that is not on this machine starts another one; the user is told once per shell.
    void tellOnceIfShellMissing(const QString& wanted, const QString& running);
    // The last tab's shell ended and the user stayed: a new shell starts in the same pane.
    void restartEndedShell(TerminalView* pane);
    void switchShellOf(TerminalView* pane, int shellIndex);
    TerminalView* newPane(const QRect& frame, const QString& shell, const QString& cwd, const QString& tabId);

    session::SessionSnapshot sessionSnapshot() const;
    void restoreTerminalTab(const session::RestoreTab& entry);

    Defaults& defaults_;
    ToastService& toasts_;
    const WindowState& window_;
    TerminalViewHost* paneHost_ = nullptr;
    TabObserver* observer_ = nullptr;
    EditorTabFiles* editorFiles_ = nullptr;
    BellManager* bell_ = nullptr;
    BellPreviewInset bellPreviewInset_;
    TabList tabs_;
    SessionStore sessionStore_;
    ContentView* contentView_ = nullptr;
    HeaderBarView* headerView_ = nullptr;
    FooterBarView* footerView_ = nullptr;
    QSet<QString> shellsToldMissing_;
};
