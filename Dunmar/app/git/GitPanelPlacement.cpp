/*
 * Places each tab's git panel and keeps it in step with the tab's life. toggleGitPanel moves the
 * active tab through none, bottom and right. A panel and divider are made the first time they are
 * needed and faded in; on close they fade out and are deleted once the fade ends. The column lays
 * things out after each change, and the session is saved. As the workspace's tab observer, it
 * stops a panel when its tab hides, restarts it in the tab's folder when the tab shows, builds a
 * restored tab's panel on its first show, and deletes panels of closed tabs.
 */
#include "app/git/GitPanelPlacement.h"

#include "app/git/GitPanelLayout.h"
#include "app/git/ShellActivityWatch.h"
#include "app/session/SessionRestore.h"
#include "app/sidepanel/SidePanelColumn.h"
#include "app/tabs/TabState.h"
#include "app/workspace/Workspace.h"
#include "chrome/HeaderBarView.h"
#include "chrome/SidePanelIds.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <utility>

namespace {

// An effect already on the widget is reused, so a fade starts from the opacity it has now; a new
// effect starts at 0, so a fresh panel fades in from invisible. The animation is a child of `w`
// and deletes itself when it stops.
void fade(QWidget* w, double to, int ms, std::function<void()> done = {}) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        effect->setOpacity(0);
        w->setGraphicsEffect(effect);
    }
    auto* animation = new QPropertyAnimation(effect, "opacity", w);
    animation->setDuration(ms);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QPropertyAnimation::finished, w, [effect, to, done = std::move(done)] {
        // A fully shown panel draws without the effect, which would cost an offscreen pass per paint.
        if (to >= 1.0) effect->setEnabled(false);
        if (done) done();
    });
    // A finished fade-in turned the effect off, so each new fade turns it back on.
    effect->setEnabled(true);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

GitPanelPlacement::GitPanelPlacement(Workspace& workspace, SidePanelColumn& column,
                                     std::function<QRect()> termFrame, QObject* parent)
    : QObject(parent), workspace_(workspace), column_(column), termFrame_(std::move(termFrame)) {
    // From here on the workspace reports every tab's hide, show, close and restore to this object.
    workspace_.setTabObserver(*this);
}

QString GitPanelPlacement::folderOf(const TabState& tab) {
    // An editor tab has no terminal view, so its panel looks at the home folder.
    return tab.termView ? tab.termView->process().workingDirectory() : QDir::homePath();
}

void GitPanelPlacement::setButtonActive(bool active) {
    if (header_) header_->setGitActive(active);
}

void GitPanelPlacement::attachPanel(TabState& tab) {
    // The panel and divider become siblings of the tab's page; without a page or parent, or with a
    // panel already there, nothing is made.
    QWidget* parent = tab.page() ? tab.page()->parentWidget() : nullptr;
    if (!parent || tab.gitPanel) return;
    auto* panel = new GitPanelView(parent);
    // The callbacks hold a guarded pointer, so a panel that outlives this object does nothing when
    // used.
    const QPointer<GitPanelPlacement> self(this);
    panel->onMoveUp = [self] {
        if (self) self->column_.moveSidebarPanel(sidePanelId(SidePanel::git), -1);
    };
    panel->onMoveDown = [self] {
        if (self) self->column_.moveSidebarPanel(sidePanelId(SidePanel::git), 1);
    };
    panel->sidebarMenuHost = this;
    auto* divider = new GitPanelDividerView(parent);
    // The divider's direction is fixed here from the tab's position when the panel is made.
    divider->isVertical = tab.gitPosition == GitPanelPosition::right;
    divider->onDrag = [self](double delta) {
        if (self) self->handleGitDividerDrag(delta);
    };
    tab.gitPanel = panel;
    tab.gitDivider = divider;
    // The panel looks again as soon as the shell changes folder or a command ends, rather than
    // waiting for the controller's folder check or its own timer. A panel that is not following
    // (closed, or its tab in the background) is left alone.
    auto* watch = new ShellActivityWatch(tab.termView, panel);
    // The watch is parented to the panel, so it goes away with it.
    const QPointer<GitPanelView> guarded(panel);
    watch->onFolderChanged = [guarded](const QString& cwd) {
        if (guarded && guarded->isRefreshing()) guarded->updateCwd(cwd);
    };
    watch->onCommandEnded = [guarded] {
        if (guarded && guarded->isRefreshing()) guarded->noteChange();
    };
}

void GitPanelPlacement::toggleGitPanel() {
    TabState* tab = workspace_.tabs().active();
    if (!tab) return;
    // Leaving a position stores the share in force for that position (bottom into gitRatioH, right
    // into gitRatioV), so the panel returns there at the same size.
    switch (tab->gitPosition) {
    case GitPanelPosition::none:
        tab->gitPosition = GitPanelPosition::bottom;
        break;
    case GitPanelPosition::bottom:
        tab->gitRatioH = tab->gitRatio;
        tab->gitPosition = GitPanelPosition::right;
        break;
    case GitPanelPosition::right:
        tab->gitRatioV = tab->gitRatio;
        tab->gitPosition = GitPanelPosition::none;
        break;
    }

    if (tab->gitPosition != GitPanelPosition::none) {
        // The share in force becomes the one stored for the new position.
        tab->gitRatio = tab->gitPosition == GitPanelPosition::bottom ? tab->gitRatioH : tab->gitRatioV;
        const bool fresh = !tab->gitPanel;
        if (fresh) attachPanel(*tab);
        column_.layout();
        startPanel(*tab, folderOf(*tab));
        // After any fade the panel keeps its effect, so it fades again from its current opacity; a
        // panel reopened during its fade-out comes back from where it was.
        if (fresh || tab->gitPanel->graphicsEffect()) {
            for (QWidget* w :
                 {static_cast<QWidget*>(tab->gitPanel.data()), static_cast<QWidget*>(tab->gitDivider.data())})
                if (w) fade(w, 1.0, kFadeInMs);
        }
        setButtonActive(true);
    } else {
        // Refreshing stops at once, before the fade-out begins.
        if (tab->gitPanel) tab->gitPanel->stopRefreshing();
        // The panel that fades out is this tab's, whichever tab is active when the fade ends.
        const QPointer<GitPanelView> panel = tab->gitPanel;
        const QPointer<GitPanelDividerView> divider = tab->gitDivider;
        const QPointer<GitPanelPlacement> self(this);
        // Runs when the fade-out ends. If the tab opened its panel again meanwhile, it keeps the
        // panel. Otherwise the tab lets go of its panel and divider, and both are deleted later.
        // If the panel is already gone, for example because its tab closed, the loop matches
        // nothing.
        const auto done = [self, panel, divider] {
            if (!self) return;
            TabList& tabs = self->workspace_.tabs();
            for (int i = 0; i < tabs.count(); ++i) {
                TabState& t = tabs.at(i);
                if (!panel || t.gitPanel != panel) continue;
                if (t.gitPosition != GitPanelPosition::none) return; // opened again during the fade
                t.gitPanel = nullptr;
                t.gitDivider = nullptr;
            }
            if (panel) panel->deleteLater();
            if (divider) divider->deleteLater();
            self->column_.layout();
        };
        if (panel)
            fade(panel, 0.0, kFadeOutMs, done);
        else
            done();
        if (divider) fade(divider, 0.0, kFadeOutMs);
        setButtonActive(false);
        // Laid out now with the position at none: the terminal takes the room back at once, while
        // the fading panel stays where it was until it is deleted.
        column_.layout();
    }
    workspace_.saveSession();
}

void GitPanelPlacement::handleGitDividerDrag(double delta) {
    TabState* tab = workspace_.tabs().active();
    if (!tab || tab->gitPosition == GitPanelPosition::none) return;
    const QRect frame = termFrame_();
    const bool right = tab->gitPosition == GitPanelPosition::right;
    // The drag is measured against the frame's width on the right and its height at the bottom.
    const double r = gitlayout::draggedRatio(tab->gitPosition, tab->gitRatio, delta,
                                             right ? frame.width() : frame.height());
    tab->gitRatio = r;
    (right ? tab->gitRatioV : tab->gitRatioH) = r;
    column_.layout();
    // The terminal's size changed, so a split tab lays out its panes again.
    if (tab->splitContainer) tab->splitContainer->layoutSplit();
}

bool GitPanelPlacement::isSidebarPanelShown(const QString& id) const {
    const std::optional<SidePanel> panel = sidePanelNamed(id);
    if (!panel) return false;
    switch (*panel) {
    case SidePanel::git:
        return isShown();
    case SidePanel::picker:
        return column_.isWebPickerShown();
    case SidePanel::ssh:
        return column_.isSSHManagerShown();
    }
    // Reached only for a value outside the three panels the switch covers.
    return false;
}

void GitPanelPlacement::toggleSidebarPanel(const QString& id) {
    const std::optional<SidePanel> panel = sidePanelNamed(id);
    if (!panel) return;
    switch (*panel) {
    case SidePanel::git:
        return toggleGitPanel();
    case SidePanel::picker:
        return column_.toggleWebPicker();
    case SidePanel::ssh:
        return column_.toggleSSHManager();
    }
}

bool GitPanelPlacement::isShown() const {
    const TabState* tab = workspace_.tabs().active();
    return tab && tab->gitPosition != GitPanelPosition::none;
}

void GitPanelPlacement::setWindowShown(bool shown) {
    windowShown_ = shown;
    const TabState* tab = workspace_.tabs().active();
    // Only the active tab's panel is paused or resumed; panels of hidden tabs were already stopped
    // by tabHidden.
    if (tab && tab->gitPanel && tab->gitPanel->isRefreshing()) tab->gitPanel->setPaused(!shown);
}

void GitPanelPlacement::startPanel(const TabState& tab, const QString& cwd) {
    if (!tab.gitPanel) return;
    // Started while the window is hidden (a tab closed by its shell's end), it waits for the show.
    tab.gitPanel->setPaused(!windowShown_);
    tab.gitPanel->startRefreshing(cwd);
}

void GitPanelPlacement::followActiveShell() {
    const TabState* tab = workspace_.tabs().active();
    // Nothing follows while the active tab has no panel or its panel is closed.
    if (!tab || !tab->gitPanel || tab->gitPosition == GitPanelPosition::none) return;
    tab->gitPanel->updateCwd(folderOf(*tab));
}

// ---- The tabs' life ------------------------------------------------------------------------------

void GitPanelPlacement::tabHidden(TabState& tab) {
    // A hidden tab keeps its panel, stopped and hidden, for when it is shown again.
    if (tab.gitPanel) {
        tab.gitPanel->stopRefreshing();
        tab.gitPanel->hide();
    }
    if (tab.gitDivider) tab.gitDivider->hide();
}

void GitPanelPlacement::tabShown(TabState& tab) {
    if (tab.gitPosition != GitPanelPosition::none) {
        // A restored tab's panel is made the first time the tab shows: made for every restored
        // tab at the start, hundreds of panels would be built that nobody may look at.
        if (!tab.gitPanel) {
            attachPanel(tab);
            column_.layout();
        }
        // std::exchange clears the stored folder, so only the first show uses it and later shows
        // follow the shell.
        startPanel(tab,
                   tab.gitFirstFolder ? *std::exchange(tab.gitFirstFolder, std::nullopt) : folderOf(tab));
    }
    // The header's button follows the tab now on show, whether or not that tab has a panel.
    setButtonActive(tab.gitPosition != GitPanelPosition::none);
}

void GitPanelPlacement::tabClosed(TabState& tab, bool now) {
    // When `now` is set, the panel and divider are deleted at once; otherwise the panel stops and
    // both are deleted from the event loop.
    if (now) {
        delete tab.gitPanel.data();
        delete tab.gitDivider.data();
        return;
    }
    if (tab.gitPanel) {
        tab.gitPanel->stopRefreshing();
        tab.gitPanel->deleteLater();
    }
    if (tab.gitDivider) tab.gitDivider->deleteLater();
}

void GitPanelPlacement::tabRestored(TabState& tab, const session::RestoreTab& entry) {
    // An entry without git settings leaves the tab's defaults, and each share that is missing
    // keeps its default too.
    if (!entry.git) return;
    tab.gitPosition = entry.git->position;
    if (entry.git->ratio) tab.gitRatio = *entry.git->ratio;
    if (entry.git->ratioV) tab.gitRatioV = *entry.git->ratioV;
    if (entry.git->ratioH) tab.gitRatioH = *entry.git->ratioH;
    // The panel comes with the tab's first show, looking at the stored folder text as it was.
    tab.gitFirstFolder = entry.git->refreshDirectory;
}

std::unique_ptr<GitService> makeGitService(GitPanelPlacement& placement) {
    return std::make_unique<GitPanelService>(&placement);
}
