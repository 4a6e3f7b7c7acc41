/*
 * Keeps the header and footer views in step with a TabList that it only reads. Each show method
 * reads the tabs as they are at that moment and pushes them to whichever attached view still
 * exists, so attach must come first or nothing is shown. While a Hold lasts, a show only sets its
 * wanted flag, and the release of the last hold replays each wanted show once. showTabsSoon merges
 * a burst of requests into one showTabs through a single-shot timer.
 */
#include "app/tabs/TabBars.h"

#include "app/tabs/TabList.h"
#include "app/tabs/TabTitle.h"
#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"

#include <QDir>
#include <utility>

QStringList shownTabTitles(const TabList& tabs) {
    return tabTitles(
        tabs,
        [&tabs](int i) -> std::optional<QString> {
            const TerminalView* view = tabs.at(i).termView;
            if (!view || !view->process().isRunning()) return std::nullopt;
            return view->process().workingDirectory();
        },
        QDir::homePath());
}

TabBars::TabBars(const TabList& tabs) : tabs_(tabs) {
    soon_.setSingleShot(true);
    soon_.setInterval(kSoonMs);
    // The timeout goes through showTabs, so a hold that is active when the timer fires still
    // defers it.
    QObject::connect(&soon_, &QTimer::timeout, [this] { showTabs(); });
}

void TabBars::showTabsSoon() {
    // A running timer is not restarted, so a burst of requests ends in one showTabs 50 ms after
    // the first request, not after the last.
    if (!soon_.isActive()) soon_.start();
}

void TabBars::attach(HeaderBarView* header, FooterBarView* footer) {
    header_ = header;
    footer_ = footer;
}

void TabBars::release() {
    // Holds can nest: with two live holds, only the second release replays anything.
    if (--holds_ > 0) return;
    // Each flag is cleared as it is read, and isHeld is now false, so every show below runs
    // instead of setting its flag again. The split buttons come first, then the strip, then the
    // footer.
    if (std::exchange(splitStateWanted_, false)) showSplitState();
    if (std::exchange(tabsWanted_, false)) showTabs();
    if (std::exchange(footerWanted_, false)) showFooter();
}

void TabBars::showTabs() {
    if (isHeld()) {
        tabsWanted_ = true;
        return;
    }
    if (!header_) return;
    QList<QColor> colors;
    QList<bool> bells;
    for (const TabState& tab : tabs_.tabs()) {
        colors << tab.color;
        bells << tab.hasBell;
    }
    header_->updateTabs(tabs_.count(), tabs_.activeTab(), shownTabTitles(tabs_), colors, bells);
    const TabState* active = tabs_.active();
    const bool isEditor = active && active->type == TabType::editor;
    header_->setFileButtonsVisible(isEditor);
    // Without a callback set, no tab counts as previewable.
    const bool previewable = isEditor && isTabPreviewable && isTabPreviewable(tabs_.activeTab());
    header_->setPreviewButtonVisible(previewable);
    // active is not null here, since previewable implies isEditor.
    if (previewable) header_->setPreviewActive(active->previewActive);
}

void TabBars::showFooter() {
    if (isHeld()) {
        footerWanted_ = true;
        return;
    }
    if (!footer_) return;
    const TabState* tab = tabs_.active();
    if (!tab) return;
    const bool isEditor = tab->type == TabType::editor;
    footer_->setEditorMode(isEditor);
    if (isEditor) {
        footer_->setActiveEditorMode(tab->editorMode);
        return;
    }
    const TerminalView* pane = tabs_.activePane();
    if (!pane) return;
    // A pane without a running shell leaves the footer as it was.
    if (pane->process().isRunning()) footer_->update(pane->process().currentShell());
}

void TabBars::showSplitState() {
    if (isHeld()) {
        splitStateWanted_ = true;
        return;
    }
    if (!header_) return;
    const TabState* tab = tabs_.active();
    // data() is null when the container has been deleted, which resets the split buttons.
    const SplitContainer* c = tab ? tab->splitContainer.data() : nullptr;
    if (c && c->isSplit())
        header_->setSplitActive(c->isVerticalSplit(), true);
    else
        header_->resetSplitButtons();
}
