/*
 * Manages the right-hand column of side panels: the web picker sidebar and the SSH manager, which
 * it creates and fades in or out on request, and the active tab's git panel when it sits on the
 * right. sidebarOrder_ and sidebarPanelHeights_ feed gitlayout::layout, which works in bottom-up
 * coordinates; the frames it returns are flipped into the divider parent's widget coordinates.
 * layout() places the tab pages, panels and dividers, creates or deletes dividers as neighbouring
 * pairs change, then refreshes the move buttons. A panel being hidden is marked "closing" and
 * forgotten only after its fade, then the column is laid out again.
 */
#include "app/sidepanel/SidePanelColumn.h"

#include "app/sidepanel/SidePanelStack.h"
#include "app/tabs/PaneTarget.h"
#include "app/workspace/Workspace.h"
#include "chrome/ChromeAnimation.h"
#include "platform/Geometry.h"
#include "terminalview/TerminalView.h"
#include "webpicker/WebPickerService.h"
#include "webpicker/WebPickerSidebarView.h"

#include <QTimer>
#include <cmath>

namespace {

// Ids are built once and compared against in panelOf and computeLayout.
const QString kGit = sidePanelId(SidePanel::git);
const QString kPicker = sidePanelId(SidePanel::picker);
const QString kSSH = sidePanelId(SidePanel::ssh);

// The move buttons of a side panel, each its own subsystem's view.
void setPanelMoveButtons(QWidget* panel, bool up, bool down) {
    // A null widget, or one of none of these three types, is left alone.
    if (auto* git = qobject_cast<GitPanelView*>(panel))
        git->setMoveButtonsEnabled(up, down);
    else if (auto* picker = qobject_cast<WebPickerSidebarView*>(panel))
        picker->setMoveButtonsEnabled(up, down);
    else if (auto* ssh = qobject_cast<SSHManagerView*>(panel))
        ssh->setMoveButtonsEnabled(up, down);
}

// Fades a panel's opacity; `done` runs at the end. A panel fully shown draws without an effect, so
// that its own dimmed buttons (effects of their own) are drawn.
void fadePanel(QWidget* panel, double from, double to, int ms, std::function<void()> done = {}) {
    // The start alpha is set first, so every fade begins from a known opacity rather than whatever
    // an earlier fade left.
    chrome::setWidgetAlpha(panel, from);
    chrome::fadeWidget(panel, to, ms, chrome::linearCurve(), std::move(done));
}

} // namespace

SidePanelColumn::SidePanelColumn(Workspace& workspace, WebPickerService& webPicker, Defaults& defaults,
                                 QObject* parent)
    : QObject(parent), workspace_(workspace), webPicker_(webPicker), defaults_(defaults) {}

QWidget* SidePanelColumn::activeGitPanelInColumn() const {
    const TabState* tab = workspace_.tabs().active();
    // A git panel below the terminal is not part of the column, and with no active tab there is
    // none at all.
    if (!tab || tab->gitPosition != GitPanelPosition::right) return nullptr;
    return tab->gitPanel;
}

QWidget* SidePanelColumn::panelOf(const QString& id) const {
    if (id == kPicker) return webPickerSidebarView_;
    if (id == kSSH) return sshManagerView_;
    if (id == kGit) return activeGitPanelInColumn();
    return nullptr;
}

QStringList SidePanelColumn::visibleSidebarPanels() const {
    return sidepanels::visiblePanels(sidebarOrder_,
                                     [this](const QString& id) { return panelOf(id) != nullptr; });
}

double SidePanelColumn::panelHeight(const QString& id) const {
    // These first heights apply until a height is restored or dragged; an id in neither map falls
    // back to gitlayout::kDefaultPanelHeight. For example, git with no stored height gives 300.
    static const QMap<QString, double> first{{kGit, 300}, {kPicker, 320}, {kSSH, 260}};
    return sidebarPanelHeights_.value(id, first.value(id, gitlayout::kDefaultPanelHeight));
}

void SidePanelColumn::restoreOrderAndHeights(const std::optional<QStringList>& order,
                                             const QMap<QString, double>& heights) {
    // With no saved order the current one stays; otherwise duplicates are dropped and missing
    // known panels are appended.
    if (order) sidebarOrder_ = sidepanels::restoredOrder(*order, sidePanelIds());
    // Saved heights overwrite matching ids; ids that were not saved keep their current heights.
    for (auto it = heights.begin(); it != heights.end(); ++it)
        sidebarPanelHeights_.insert(it.key(), it.value());
}

void SidePanelColumn::toggleWebPicker() {
    if (webPickerSidebarView_)
        hideWebPickerSidebar();
    else
        showWebPickerSidebar();
}

void SidePanelColumn::showWebPickerSidebar() {
    QWidget* parent = workspace_.pages().parent();
    // Without a page parent there is nowhere to put the panel, and an open sidebar is never
    // created twice.
    if (!parent || webPickerSidebarView_) return;
    WebPickerSidebarView* panel = webPicker_.createSidebar(parent);
    const QPointer<SidePanelColumn> self(this);
    panel->onClose = [self] {
        if (self) self->toggleWebPicker();
    };
    panel->onConnected = [self] {
        // Once the browser is connected the window takes the right half of the screen.
        if (self) self->onBrowserConnected();
    };
    panel->onMoveUp = [self] {
        if (self) self->moveSidebarPanel(kPicker, -1);
    };
    panel->onMoveDown = [self] {
        if (self) self->moveSidebarPanel(kPicker, 1);
    };
    // Stored before layout so that panelOf and computeLayout already count the picker as open when
    // placing it.
    webPickerSidebarView_ = panel;
    panel->show();
    fadePanel(panel, 0, 1, kFadeInMs);
    layout();
    onPanelShown(kPicker, true);
    panel->connect();
    webPicker_.startHoverFocus();
}

void SidePanelColumn::hideWebPickerSidebar() {
    WebPickerSidebarView* panel = webPickerSidebarView_;
    // The closing flag makes a second hide during the fade return here, instead of starting
    // another fade-out.
    if (!panel || panel->property("closing").toBool()) return;
    panel->setProperty("closing", true);
    webPicker_.stopHoverFocus();
    panel->disconnect();
    const QPointer<SidePanelColumn> self(this);
    fadePanel(panel, 1, 0, kFadeOutMs, [self, panel] {
        panel->deleteLater();
        if (!self) return;
        // The pointer is cleared only after the fade, so a toggle during the fade still sees the
        // panel, calls hide, and hide returns at once because of the closing flag.
        self->webPickerSidebarView_ = nullptr;
        self->onPanelShown(kPicker, false);
        self->layout();
    });
}

void SidePanelColumn::toggleSSHManager() {
    if (sshManagerView_)
        hideSSHManager();
    else
        showSSHManager();
}

void SidePanelColumn::showSSHManager() {
    QWidget* parent = workspace_.pages().parent();
    if (!parent || sshManagerView_) return;
    auto* panel = new SSHManagerView(defaults_, parent);
    // The pointer is copied at creation; a host set later through setSidebarMenuHost does not
    // reach a manager that is already open.
    panel->sidebarMenuHost = sidebarMenuHost_;
    const QPointer<SidePanelColumn> self(this);
    panel->onClose = [self] {
        if (self) self->hideSSHManager();
    };
    panel->onMoveUp = [self] {
        if (self) self->moveSidebarPanel(kSSH, -1);
    };
    panel->onMoveDown = [self] {
        if (self) self->moveSidebarPanel(kSSH, 1);
    };
    panel->onConnect = [self](const SSHProfile& profile) {
        // The manager stays open. A profile with no command (one that would type controls or
        // options into the shell) opens no tab either.
        const std::optional<QString> command = profile.connectCommand();
        if (self && command) self->openSSHConnection(*command);
    };
    sshManagerView_ = panel;
    panel->show();
    fadePanel(panel, 0, 1, kFadeInMs);
    layout();
    onPanelShown(kSSH, true);
}

void SidePanelColumn::hideSSHManager() {
    SSHManagerView* panel = sshManagerView_;
    if (!panel || panel->property("closing").toBool()) return;
    panel->setProperty("closing", true);
    const QPointer<SidePanelColumn> self(this);
    fadePanel(panel, 1, 0, kFadeOutMs, [self, panel] {
        panel->deleteLater();
        if (!self) return;
        self->sshManagerView_ = nullptr;
        self->onPanelShown(kSSH, false);
        self->layout();
    });
}

void SidePanelColumn::openSSHConnection(const QString& connectCommand) {
    // The command goes to the tab made for it, even when another tab is on show by the time the
    // shell is ready for it.
    workspace_.addTab();
    // The tab that is active right after addTab is taken as the new one, and its pane is captured
    // now, so a later tab switch cannot redirect the command.
    const TabState* tab = workspace_.tabs().active();
    // Only to the shell it was made for: a tab closed meanwhile, or a shell that ended there, gets
    // nothing, and no other pane ever does.
    const late::Target pane = paneTarget(tab ? tab->termView.data() : nullptr, &workspace_.tabs());
    // The delay gives the shell time to start; because this column is the timer's context object,
    // the timer is dropped if the column is destroyed first.
    QTimer::singleShot(kSSHCommandDelayMs, this, [pane, connectCommand] {
        late::land(late::Path::sshCommand, pane, [&] {
            // The trailing line feed makes the shell run the command as typed.
            static_cast<TerminalView*>(pane.holder())->process().write(connectCommand + QLatin1Char('\n'));
        });
    });
}

void SidePanelColumn::handleWebPickerDividerDrag(double delta) {
    TabState* tab = workspace_.tabs().active();
    if (!tab) return;
    // The share grows as the divider moves left. With width 1000, share 0.3 and delta 50, it
    // becomes 0.25, and it is always clamped to between 0.15 and 0.55.
    tab->gitRatioV = sidepanels::columnShare(tab->gitRatioV, delta, terminalFrame().width());
    layout();
}

void SidePanelColumn::handleSidebarHDividerDrag(const QString& topId, const QString& botId, double delta) {
    // Both heights are seeded with their preferred values first, so shareHeights starts from the
    // heights on screen rather than its own 260 default.
    for (const QString& id : {topId, botId})
        if (!sidebarPanelHeights_.contains(id)) sidebarPanelHeights_.insert(id, panelHeight(id));
    sidepanels::shareHeights(sidebarPanelHeights_, topId, botId, delta);
    layout();
    // The active tab's split panes are laid out again after the column changes.
    if (const TabState* tab = workspace_.tabs().active(); tab && tab->splitContainer)
        tab->splitContainer->layoutSplit();
}

void SidePanelColumn::moveSidebarPanel(const QString& id, int direction) {
    // Only visible panels count as neighbours; if nothing moved, no relayout happens.
    if (sidepanels::movePanel(sidebarOrder_, visibleSidebarPanels(), id, direction)) layout();
}

void SidePanelColumn::updateSidebarMoveButtons() {
    const QStringList visible = visibleSidebarPanels();
    for (int i = 0; i < visible.size(); ++i) {
        // With three visible panels, the top one gets only down, the middle one both, and the
        // bottom one only up.
        const sidepanels::MoveButtons buttons = sidepanels::moveButtons(i, static_cast<int>(visible.size()));
        setPanelMoveButtons(panelOf(visible[i]), buttons.up, buttons.down);
    }
    // The loop already turned off both buttons of a lone visible panel; this block also reaches a
    // panel that exists outside the column, such as a git panel below the terminal.
    if (visible.size() <= 1) {
        // With one panel or none there is nowhere to move: the first that exists gets both off.
        const TabState* tab = workspace_.tabs().active();
        for (QWidget* candidate : {static_cast<QWidget*>(tab ? tab->gitPanel.data() : nullptr),
                                   static_cast<QWidget*>(webPickerSidebarView_.data()),
                                   static_cast<QWidget*>(sshManagerView_.data())}) {
            if (candidate) {
                setPanelMoveButtons(candidate, false, false);
                break;
            }
        }
    }
}

gitlayout::Output SidePanelColumn::computeLayout(const TabState* tab, qreal parentHeight) const {
    gitlayout::Input in;
    // Flipped into the bottom-up space gitlayout works in; place() flips the output frames back.
    in.frame = geometry::flipped(QRectF(terminalFrame()), parentHeight);
    // With no active tab, the git fields keep the Input's defaults.
    if (tab) {
        in.position = tab->gitPosition;
        in.hasPanel = !tab->gitPanel.isNull();
        in.ratio = tab->gitRatio;
        in.ratioV = tab->gitRatioV;
    }
    in.order = sidebarOrder_;
    // Only the picker and the SSH manager are reported open here; the git panel is described
    // through hasPanel and position instead.
    in.isOpen = [this](const QString& id) {
        return (id == kPicker && webPickerSidebarView_) || (id == kSSH && sshManagerView_);
    };
    in.preferredHeight = [this](const QString& id) { return panelHeight(id); };
    return gitlayout::layout(in);
}

QRect SidePanelColumn::pageFrame() const {
    QWidget* parent = dividerParent_.data();
    // Before attach there is no height to flip against, so the whole terminal frame is returned.
    if (!parent) return terminalFrame();
    return geometry::flippedPixels(computeLayout(workspace_.tabs().active(), parent->height()).terminal,
                                   parent->height());
}

void SidePanelColumn::layout() {
    // layoutColumn can move the git panel to the right, which changes visibleSidebarPanels, so the
    // buttons are set after it.
    layoutColumn();
    updateSidebarMoveButtons();
}

void SidePanelColumn::layoutColumn() {
    QWidget* dividerParent = dividerParent_.data();
    if (!dividerParent) return;
    const qreal parentHeight = dividerParent->height();
    const auto place = [parentHeight](QWidget* w, const QRectF& bottomUp) {
        w->setGeometry(geometry::flippedPixels(bottomUp, parentHeight));
    };
    TabState* tab = workspace_.tabs().active();
    const gitlayout::Output out = computeLayout(tab, parentHeight);
    // The tab records the git panel's move into the column, so panelOf and the next layout see it
    // there.
    if (tab && out.movedToRight) {
        tab->gitPosition = GitPanelPosition::right;
        tab->gitRatio = out.ratio;
    }
    workspace_.pages().place(geometry::flippedPixels(out.terminal, parentHeight));

    // The active tab's git panel and its divider, below the terminal or in the column.
    GitPanelDividerView* gitDivider = tab ? tab->gitDivider.data() : nullptr;
    // Only a bottom frame is placed here; a git panel on the right is reached by the column loop
    // through panelOf. In both cases it is shown and raised.
    if (tab && tab->gitPanel && tab->gitPosition != GitPanelPosition::none) {
        if (out.bottomPanel) place(tab->gitPanel, *out.bottomPanel);
        tab->gitPanel->show();
        tab->gitPanel->raise();
    }
    if (gitDivider && out.gitDivider) {
        gitDivider->isVertical = out.gitDividerVertical;
        place(gitDivider, *out.gitDivider);
        gitDivider->show();
    }

    // With an empty column, every column divider is deleted; the git divider is still raised over
    // what it divides.
    if (out.column.isEmpty()) {
        delete webPickerRightDivider_.data();
        for (const auto& divider : std::as_const(sidebarHDividers_)) delete divider.data();
        sidebarHDividers_.clear();
        if (gitDivider) gitDivider->raise();
        return;
    }
    if (out.columnDivider) {
        // Created once and reused; dragging it changes the active tab's column share.
        if (!webPickerRightDivider_) {
            webPickerRightDivider_ = new GitPanelDividerView(dividerParent);
            const QPointer<SidePanelColumn> self(this);
            webPickerRightDivider_->onDrag = [self](double delta) {
                if (self) self->handleWebPickerDividerDrag(delta);
            };
        }
        webPickerRightDivider_->isVertical = true;
        place(webPickerRightDivider_, *out.columnDivider);
        webPickerRightDivider_->show();
    } else {
        delete webPickerRightDivider_.data();
    }

    QStringList pairs;
    // Each panel is placed, and a divider keyed "top-bottom" is kept for it and its lower
    // neighbour. For example, a column of git, picker and ssh gives the dividers git-picker and
    // picker-ssh: three panels, two dividers.
    for (qsizetype i = 0; i < out.column.size(); ++i) {
        if (QWidget* panel = panelOf(out.column[i])) {
            place(panel, out.columnPanels[i]);
            panel->raise();
        }
        // The last panel has no lower neighbour, so it gets no divider.
        if (i + 1 >= out.column.size()) break;
        const QString top = out.column[i], bottom = out.column[i + 1];
        const QString key = top + QLatin1Char('-') + bottom;
        pairs << key;
        // operator[] inserts a null QPointer for a new pair; it, or a divider deleted elsewhere,
        // is then created here.
        QPointer<GitPanelDividerView>& divider = sidebarHDividers_[key];
        if (!divider) {
            divider = new GitPanelDividerView(dividerParent);
            const QPointer<SidePanelColumn> self(this);
            // top and bottom are captured by value, so each divider always resizes the pair it was
            // made for.
            divider->onDrag = [self, top, bottom](double delta) {
                if (self) self->handleSidebarHDividerDrag(top, bottom, delta);
            };
        }
        divider->isVertical = false;
        place(divider, out.columnDividers[i]);
        divider->show();
    }
    // Dividers between panels that are no longer neighbours go.
    for (auto it = sidebarHDividers_.begin(); it != sidebarHDividers_.end();) {
        if (pairs.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value().data();
        it = sidebarHDividers_.erase(it);
    }
    // The dividers lie over the edges of what they divide.
    for (const auto& divider : std::as_const(sidebarHDividers_))
        if (divider) divider->raise();
    // Raised last so they stay above the panels raised in the loop, with the git divider on top.
    if (webPickerRightDivider_) webPickerRightDivider_->raise();
    if (gitDivider) gitDivider->raise();
}
