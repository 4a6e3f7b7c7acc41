// What the bell asks of the tabs, and of the window through the state the tabs are given.
#include "app/tabs/TerminalBellPane.h"
#include "app/window/ContentView.h"
#include "app/window/WindowState.h"
#include "app/workspace/Workspace.h"
#include "bell/BellManager.h"
#include "chrome/HeaderBarView.h"

namespace {

// Null for a BellPane that is not a TerminalBellPane, so the tab lookups below are handed null for
// it.
const TerminalView* viewOf(const BellPane& pane) {
    const auto* terminalPane = dynamic_cast<const TerminalBellPane*>(&pane);
    return terminalPane ? terminalPane->view() : nullptr;
}

} // namespace

BellManager& Workspace::bell() const {
    // Falls back to the shared handler while none was set; setting null returns to it.
    return bell_ ? *bell_ : BellManager::shared();
}

bool Workspace::isWindowVisible() const {
    return window_.isWindowVisible();
}

qreal Workspace::windowAlpha() const {
    return window_.windowAlpha();
}

bool Workspace::isWindowKey() const {
    return window_.isWindowKey();
}

bool Workspace::isWindowOnCurrentDesktop() const {
    return window_.isWindowOnCurrentDesktop();
}

bool Workspace::isPaneOnShow(const BellPane& pane) const {
    return tabs_.isPaneOfActiveTab(viewOf(pane));
}

std::optional<int> Workspace::tabIndexOfPrimaryPane(const BellPane& pane) const {
    const int index = tabs_.indexOfTerminalView(viewOf(pane));
    // A negative index from the tab list means the view is not a tab's primary pane.
    if (index < 0) return std::nullopt;
    return index;
}

QString Workspace::tabCustomName(int index) const {
    const TabState* tab = tabs_.find(index);
    // Empty for a stale index or a tab that keeps its default name.
    return tab && tab->customName ? *tab->customName : QString();
}

QString Workspace::tabShownName(int index) const {
    // value() gives an empty string for an index outside the titles.
    return shownTabTitles(tabs_).value(index);
}

bool Workspace::markTabBell(int index) {
    TabState* tab = tabs_.find(index);
    if (!tab) return false;
    tab->hasBell = true;
    // The bars are pushed again so that the bell mark shows at once; false tells the bell the tab
    // is gone.
    bars_.showTabs();
    return true;
}

void Workspace::setStatusItemDimmed(bool dimmed) {
    onStatusItemDimmed(dimmed);
}

QWidget* Workspace::bellPreviewParent() {
    // Null until attach() has handed over the content view.
    return contentView_;
}

int Workspace::bellPreviewTop() const {
    // A detached window has no arrow strip, so the preview starts right under the header bar.
    return (window_.isDetached() ? 0 : ContentView::kArrowStripHeight) + HeaderBarView::barHeight;
}

void Workspace::bellPreviewHeightChanged(int height, int durationMs, const QEasingCurve& curve) {
    bellPreviewInset_.slideTo(height, durationMs, curve);
}

void Workspace::focusActiveTerminal() {
    focusActivePage();
}

// Which pane rang makes no difference here: the window is simply shown.
void Workspace::showWindowForNotification(BellPane*) {
    onShowWindow();
}
