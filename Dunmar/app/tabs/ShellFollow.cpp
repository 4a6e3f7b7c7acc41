/*
 * A single-shot settle timer turns output bursts and focus changes into one look. look compares a
 * snapshot of the active tab, pane and shell run and of every tab's shell and folder with the
 * previous one. Only on a difference does it redraw the tab bars and footer, and it calls
 * onActiveShellMoved when the active shell or its folder moved. The watched window's show, hide
 * and state events set shown_, which gates the timer; stop() clears shown_ for good.
 */
#include "app/tabs/ShellFollow.h"

#include "app/tabs/TabBars.h"
#include "app/tabs/TabList.h"
#include "terminalview/TerminalView.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

ShellFollow::ShellFollow(const TabList& tabs, TabBars& bars, QObject* parent)
    : QObject(parent), tabs_(tabs), bars_(bars) {
    settle_.setSingleShot(true);
    // lookSoon starts the timer only while it is idle and never restarts it, so output at 0, 50
    // and 90 ms makes one look at 100 ms, and a steady stream makes one look every 100 ms.
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &ShellFollow::look);
    // Another pane of a split taking the keys makes it the active one: the footer and the git
    // panel follow it.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &ShellFollow::lookSoon);
}

void ShellFollow::watchWindow(QWidget* window) {
    // The previous window's filter is removed, so only one window drives shown_. The state is then
    // read at once, so a window that is already visible counts without waiting for a Show event.
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window) window->installEventFilter(this);
    windowStateMaybeChanged();
}

void ShellFollow::stop() {
    stopped_ = true;
    shown_ = false;
    settle_.stop();
}

void ShellFollow::outputArrived() {
    lookSoon();
}

void ShellFollow::lookSoon() {
    // Hidden, nothing is looked at: the show looks once.
    if (shown_ && !settle_.isActive()) settle_.start();
}

bool ShellFollow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            windowStateMaybeChanged();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ShellFollow::windowStateMaybeChanged() {
    // Once stopped_ is set, shown stays false, so no later event starts the looking again.
    const bool shown = !stopped_ && window_ && window_->isVisible() && !window_->isMinimized();
    if (shown == shown_) return;
    shown_ = shown;
    // Becoming shown looks at once, catching up on whatever changed while hidden; hiding drops a
    // pending look.
    if (shown)
        look();
    else
        settle_.stop();
    // Runs after that look, so a listener sees bars that are already current.
    if (onWindowShownChanged) onWindowShownChanged(shown);
}

ShellFollow::Seen ShellFollow::current() const {
    Seen seen;
    seen.activeTab = tabs_.activeTab();
    const TerminalView* pane = tabs_.activePane();
    seen.activePane = pane;
    // 0 stands for no pane. A tab without a running shell also records 0 and an empty folder, so a
    // shell ending shows as a change.
    seen.activeShell = pane ? pane->process().shellRun() : 0;
    seen.shells.reserve(tabs_.count());
    seen.folders.reserve(tabs_.count());
    for (int i = 0; i < tabs_.count(); ++i) {
        const TerminalView* view = tabs_.at(i).termView;
        const bool running = view && view->process().isRunning();
        seen.shells << (running ? view->process().shellRun() : 0);
        seen.folders << (running ? view->process().workingDirectory() : QString());
    }
    return seen;
}

void ShellFollow::look() {
    Seen now = current();
    if (now == seen_) return;
    const bool activeMoved = now.activeTab != seen_.activeTab || now.activePane != seen_.activePane ||
                             now.activeShell != seen_.activeShell;
    const int active = now.activeTab;
    // Also true when the active index lies outside either folder list, for example no active tab
    // (-1) or a tab newly added at the end.
    const bool activeFolderMoved = activeMoved || active < 0 || active >= now.folders.size() ||
                                   active >= seen_.folders.size() ||
                                   now.folders[active] != seen_.folders[active];
    seen_ = std::move(now);
    // Reached only when the snapshot differs, so the bars are not rebuilt when nothing moved.
    bars_.showTabs();
    bars_.showFooter();
    if (activeFolderMoved && onActiveShellMoved) onActiveShellMoved();
}
