// The tab life cycle: opening terminal tabs, closing with the last-tab rule, reordering and
// switching with a cross-fade.
#include "app/ToastService.h"
#include "app/settings/PaneSettingsFromStore.h"
#include "app/tabs/TabArithmetic.h"
#include "app/tabs/TerminalBellPane.h"
#include "app/window/ContentView.h"
#include "app/workspace/Workspace.h"
#include "bell/BellManager.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/HeaderBarView.h"
#include "chrome/HoverButton.h"
#include "chrome/ModalKeys.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "platform/PlainText.h"
#include "platform/Shells.h"
#include "settings/SettingsKeys.h"
#include "terminalview/TerminalViewHost.h"

#include <QFileInfo>

Workspace::Workspace(Defaults& defaults, ToastService& toasts, const WindowState& window, QObject* parent)
    : QObject(parent), defaults_(defaults), window_(window), missingShell_(toasts), sessionStore_(defaults),
      toasts_(toasts) {}

Workspace::~Workspace() = default;

void Workspace::attach(ContentView* content, HeaderBarView* header, FooterBarView* footer) {
    contentView_ = content;
    endings_.door().setSheetHost(content);
    // A modal whose earlier keyboard owner went meanwhile hands the keys back through the same door.
    ModalKeys::setKeyboardDoor(content, [self = QPointer<Workspace>(this)] {
        if (self) self->focusActivePage();
    });
    pages_.attach(header);
    bars_.attach(header, footer);
}

TerminalView* Workspace::newPane(const QRect& frame, const QString& shell, const QString& cwd,
                                 const QString& tabId) {
    PtySessionSettings settings;
    settings.pane = paneSettings();
    // The restored tabs' shells start behind the one on show (restoreSession).
    settings.startLater = sessionStore_.isRestoring();
    return new TerminalView(paneHost_, frame, shell, cwd, tabId, settings);
}

void Workspace::addTab() {
    createTab(settings::defaultShellFrom(defaults_));
}

void Workspace::createTab(const QString& shell, const std::optional<QString>& cwd,
                          std::optional<double> colorHue, const std::optional<QString>& tabId) {
    if (!contentView_) return;
    const QRect frame = pageFrame();
    TerminalView* view =
        newPane(QRect(QPoint(0, 0), frame.size()), shell, cwd.value_or(QString()), tabId.value_or(QString()));

    watchPrimaryPane(view);

    // Until the shell runs, its folder is the one this program was started in; the title is read
    // again once the shell has printed its first output.
    const QPointer<Workspace> self(this);
    view->onShellReady = [self] {
        if (self) self->bars_.showTabsSoon();
    };

    missingShell_.tellOnce(shell, view->process().currentShell());

    auto* container = new SplitContainer(frame, view, &defaults_, contentView_);
    container->onFocusChanged = [self](TerminalView*) {
        if (self) self->bars_.showFooter();
    };
    presentTab(TabState::terminal(view, container, tabColorForHue(colorHue.value_or(randomTabHue()))), view);
}

void Workspace::presentTab(TabState tab, QWidget* focus) {
    QWidget* page = tab.page();
    if (sessionStore_.isRestoring()) {
        // A restored tab's page waits hidden, and what belongs to it is not told it shows: only
        // the tab left on show comes on show, once all are in, and the pages are laid out then,
        // all at once.
        if (page) {
            page->setGeometry(pageFrame());
            page->hide();
        }
        tabs_.append(std::move(tab));
        return;
    }
    if (TabState* previous = tabs_.active()) {
        if (QWidget* old = previous->page()) old->hide();
        if (observer_) observer_->tabHidden(*previous);
    }
    tabs_.append(std::move(tab));
    pages_.fadeIn(page, pageFrame(), focus);

    tabCameOnShow(*tabs_.active());
    bars_.showSplitState();
    bars_.showTabs();
    bars_.showFooter();
    onPagesChanged();
    saveSession();
}

void Workspace::tabCameOnShow(TabState& tab) {
    if (observer_) observer_->tabShown(tab);
    showWindowTitle();
}

void Workspace::showWindowTitle() {
    // The title the primary pane's program set, shown as text: the desktop would take controls
    // and bidi overrides in it as its own; the program's name where there is none.
    const TabState* active = tabs_.active();
    const QString title = active && active->termView
                              ? QString::fromStdString(active->termView->terminal().currentTitle())
                              : QString();
    onWindowTitle(title.isEmpty() ? QStringLiteral("Dunmar") : plaintext::visibleEscapes(title));
}

void Workspace::watchPrimaryPane(TerminalView* view) {
    const QPointer<Workspace> self(this);
    // The program in the shown tab names the window; one in a tab behind it names only its tab.
    view->terminal().onTitleChange = [self, pane = QPointer<TerminalView>(view)](const std::string&) {
        if (!self || !pane) return;
        const TabState* active = self->tabs_.active();
        if (active && active->termView == pane) self->showWindowTitle();
    };
    view->onShellExit = [self, pane = QPointer<TerminalView>(view)] {
        if (!self || !pane) return;
        const int index = self->tabs_.indexOfTerminalView(pane);
        if (index < 0) return;
        // The last tab is never closed: its shell ending asks to quit instead, and when the user
        // stays, the tab gets a new shell rather than being left dead.
        if (self->tabs_.count() >= 2)
            self->endings_.closeTab(index);
        else
            self->onLastShellEnded([self, pane] {
                if (self && pane) self->endings_.restartEndedShell(pane);
            });
    };
}

void Workspace::endTab(int index, const EndingConsent&) {
    if (!tabmath::canClose(index, tabs_.count())) return;
    {
        // The closed panes' bell previews go with them; one on show is dismissed.
        const TabState& closing = tabs_.at(index);
        if (closing.termView) bell().paneClosed(TerminalBellPane::of(closing.termView));
        if (closing.splitContainer && closing.splitContainer->secondaryView())
            bell().paneClosed(TerminalBellPane::of(closing.splitContainer->secondaryView()));
    }
    const bool wasOnShow = index == tabs_.activeTab();
    std::optional<TabState> removed = tabs_.remove(index);
    if (!removed) return;
    if (observer_) observer_->tabClosed(*removed, false);

    pages_.showActiveAfterClose();
    // The closed page fades out above the others and goes; releasing its views ends their shells.
    pages_.fadeOutAndDelete(removed->page());

    focusActivePage();
    // The tab that takes the closed one's place picks up what goes with it, as a switch does.
    if (TabState* active = tabs_.active(); active && wasOnShow) tabCameOnShow(*active);
    onPagesChanged();
    bars_.showSplitState();
    bars_.showTabs();
    bars_.showFooter();
    saveSession();
}

void Workspace::reorderTab(int from, int to) {
    if (!tabs_.move(from, to)) return;
    // No page moves: the pages lie on one another and only the active one shows.
    bell().tabsReordered();
    bars_.showTabs();
    saveSession();
}

void Workspace::switchToTab(int index) {
    if (!tabmath::canSwitchTo(index, tabs_.activeTab(), tabs_.count())) return;
    TabState& old = tabs_.at(tabs_.activeTab());
    if (observer_) observer_->tabHidden(old);
    QWidget* from = old.page();
    tabs_.setActiveTab(index);
    TabState& now = tabs_.at(index);
    QWidget* to = now.page();
    for (const TabState& tab : tabs_.tabs())
        if (QWidget* page = tab.page(); page && page != from && page != to) page->hide();
    pages_.crossFade(from, to);

    onPagesChanged();
    tabCameOnShow(now);
    bars_.showSplitState();
    focusActivePage();
    onTabSwitched();
    now.hasBell = false;
    bars_.showTabs();
    if (now.type == TabType::editor && now.editorView) now.editorView->modes().setInputMode(now.editorMode);
    bars_.showFooter();
}

void Workspace::selectPreviousTab() {
    if (const std::optional<int> target = tabmath::previousTab(tabs_.activeTab(), tabs_.count()))
        switchToTab(*target);
}

void Workspace::selectNextTab() {
    if (const std::optional<int> target = tabmath::nextTab(tabs_.activeTab(), tabs_.count()))
        switchToTab(*target);
}

void Workspace::renameTab(int index, const std::optional<QString>& name) {
    TabState* tab = tabs_.find(index);
    if (!tab) return;
    tab->customName = name && !name->isEmpty() ? name : std::nullopt;
    bell().tabsReordered();
    bars_.showTabs();
    saveSession();
}

// The one place the window's keyboard is handed out (showing the window, a palette or a snap
// ending, a bell preview going): a sheet or panel that holds the window's keys keeps them, on the
// control it had focused; otherwise the active tab's editor, or its pane drawn active.
void Workspace::focusActivePage() {
    if (QWidget* holder = ModalKeys::keyboardHolder(contentView_ ? contentView_->window() : nullptr)) {
        TabPages::focus(holder);
        return;
    }
    const TabState* tab = tabs_.active();
    if (!tab) return;
    if (tab->type == TabType::editor && tab->editorView)
        TabPages::focus(tab->editorView->keyboardTarget());
    else if (TerminalView* pane = tabs_.activePane())
        TabPages::focus(pane);
}

void Workspace::releaseAllPanes() {
    for (int i = 0; i < tabs_.count(); ++i) {
        if (observer_) observer_->tabClosed(tabs_.at(i), true);
        delete tabs_.at(i).page();
    }
    tabs_ = TabList();
}

void Workspace::focusTerminalOfActiveTab() {
    focusActivePage();
    repaintActivePane();
}

void Workspace::holdPaneSizes(bool hold) {
    for (TerminalView* view : tabs_.allTerminalViews())
        if (view) view->setSuppressResize(hold);
}

void Workspace::repaintActivePane() {
    if (TerminalView* pane = tabs_.activePane()) pane->update();
}
