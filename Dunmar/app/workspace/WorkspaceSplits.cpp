// Split panes: a second shell beside or below the first one in the active tab.
#include "app/tabs/TerminalBellPane.h"
#include "app/window/ContentView.h"
#include "app/workspace/Workspace.h"
#include "bell/BellManager.h"
#include "chrome/HeaderBarView.h"

#include <QTimer>

namespace {

// A pane that left its container: it fades out there, then goes, and its shell with it.
void discardPane(TerminalView* pane) {
    QTimer::singleShot(SplitContainer::kUnsplitFadeOutMs + 50, pane, [pane] { pane->deleteLater(); });
}

} // namespace

void Workspace::toggleSplit(bool vertical) {
    TabState* tab = tabs_.active();
    if (!tab || !tab->splitContainer) return;
    SplitContainer* c = tab->splitContainer;

    if (c->isSplit()) {
        // The other way round: both sessions stay, only the layout turns.
        if (c->isVerticalSplit() != vertical) {
            c->setOrientation(vertical);
            bars_.showSplitState();
            return;
        }
        endings_.closePane(c->secondaryView());
        return;
    }

    // The second shell starts in the folder the first one is in now, with the same program.
    TerminalView* primary = c->primaryView();
    const QString folder = primary->process().workingDirectory();
    const int w = c->width();
    const int h = c->height();
    const QRect frame = vertical ? QRect(w / 2, 0, w / 2, h) : QRect(0, 0, w, h / 2);
    TerminalView* secondary = newPane(frame, primary->process().currentShell(), folder, QString());
    secondary->onShellExit = makeSecondaryExitHandler(c, secondary);
    c->split(vertical, secondary);
    TabPages::focus(secondary);
    bars_.showFooter();
    bars_.showSplitState();
}

void Workspace::endPane(TerminalView* pane, const EndingConsent& consent) {
    int index = -1;
    for (int i = 0; i < tabs_.count() && index < 0; ++i)
        if (tabs_.at(i).panes().contains(pane)) index = i;
    if (index < 0) return;
    TabState& tab = tabs_.at(index);
    SplitContainer* c = tab.splitContainer;
    if (!c || !c->isSplit()) return;
    const bool wasPrimary = pane == c->primaryView();
    // The shell hangs up first, and only with a consent that covers what runs there now: a pane whose
    // program started after the question stays, whole.
    if (!pane->process().hangUp(consent)) return;
    TerminalView* removed = c->removePane(pane);
    if (!removed) return;
    bell().paneClosed(TerminalBellPane::of(removed));
    discardPane(removed);
    if (wasPrimary) {
        // The pane that stays is the tab's first one now: its shell ending closes the tab.
        tab.termView = c->primaryView();
        watchPrimaryPane(tab.termView);
    }
    if (index == tabs_.activeTab()) {
        focusActivePage();
        showWindowTitle();
    }
    bars_.showTabs();
    bars_.showFooter();
    bars_.showSplitState();
    saveSession();
}

void Workspace::switchSplitPane() {
    const TabState* tab = tabs_.active();
    SplitContainer* c = tab ? tab->splitContainer.data() : nullptr;
    if (!c || !c->isSplit() || !c->secondaryView()) return;
    const bool primaryActive = c->activePaneIsPrimary();
    TerminalView* target = primaryActive ? c->secondaryView() : c->primaryView();
    TabPages::focus(target);
    c->setActivePane(!primaryActive);
    if (c->onFocusChanged) c->onFocusChanged(target);
}

std::function<void()> Workspace::makeSecondaryExitHandler(SplitContainer* container,
                                                          TerminalView* secondary) {
    return [self = QPointer<Workspace>(this), container = QPointer<SplitContainer>(container),
            pane = QPointer<TerminalView>(secondary)] {
        // A pane that was replaced meanwhile (the container holds another second pane) changes nothing.
        if (!self || !container || !pane || container->secondaryView() != pane) return;
        if (TerminalView* removed = container->unsplit()) {
            self->bell().paneClosed(TerminalBellPane::of(removed));
            discardPane(removed);
        }
        // Only the tab on show hands its keyboard on; a tab behind keeps its pages as they are.
        const TabState* active = self->tabs_.active();
        if (active && active->splitContainer == container) self->focusActivePage();
        self->bars_.showFooter();
        self->bars_.showSplitState();
    };
}
