// The open tabs kept across starts: written after every opened and closed tab and at the end,
// rebuilt once at launch.
#include "app/ToastService.h"
#include "app/session/StorageNotices.h"
#include "app/workspace/Workspace.h"
#include "bell/BellManager.h"
#include "chrome/HeaderBarView.h"
#include "platform/Defaults.h"

#include <QDir>

namespace {

const QString kSplitRatioVertical = QStringLiteral("splitRatioV");
const QString kSplitRatioHorizontal = QStringLiteral("splitRatioH");

session::PaneSnapshot paneSnapshot(const TerminalView& view) {
    QString cwd = view.process().workingDirectory();
    if (cwd.isEmpty()) cwd = QDir::currentPath();
    return {view.process().currentShell(), cwd, view.process().tabId()};
}

// Holds the bell silent while the saved tabs' shells start, whatever way the restore ends.
class BellSuppression {
public:
    explicit BellSuppression(BellManager& bell) : bell_(bell) { bell_.setSuppressed(true); }
    ~BellSuppression() { bell_.setSuppressed(false); }
    BellSuppression(const BellSuppression&) = delete;
    BellSuppression& operator=(const BellSuppression&) = delete;

private:
    BellManager& bell_;
};

} // namespace

void Workspace::saveSession() {
    sessionStore_.save([this] { return sessionSnapshot(); });
}

session::SessionSnapshot Workspace::sessionSnapshot() const {
    session::SessionSnapshot snapshot;
    snapshot.tabs =
        session::savedTabs(tabs_, [](const TabState& tab) -> std::optional<session::TerminalSnapshot> {
            if (!tab.termView) return std::nullopt;
            session::TerminalSnapshot live;
            live.primary = paneSnapshot(*tab.termView);
            const SplitContainer* c = tab.splitContainer;
            if (c && c->isSplit() && c->secondaryView())
                live.split = session::SplitSnapshot{c->isVerticalSplit(), c->splitRatio(),
                                                    paneSnapshot(*c->secondaryView())};
            return live;
        });
    snapshot.activeTab = tabs_.activeTab();
    onSaveWindowState(snapshot);
    return snapshot;
}

bool Workspace::restoreSession() {
    // Everything is read before the first tab is made.
    const std::optional<session::RestorePlan> plan = sessionStore_.restorePlan();
    if (!plan) return false;
    storagenotices::show(toasts_, storagenotices::filesSkipped(plan->skippedFiles));
    storagenotices::show(toasts_, storagenotices::tabsOfUnknownKind(plan->unknownKinds));
    {
        // No save while the tabs come back one by one: the stored list would shrink to the part
        // rebuilt so far. One save follows at the end. Nor does each tab redraw the bars or lay
        // out every page: that is done once, for all of them, when the last one is in.
        const SessionStore::RestoreGuard restoring = sessionStore_.beginRestore();
        const TabBars::Hold bars = bars_.hold();
        const BellSuppression quiet(bell());
        for (const session::RestoreTab& entry : plan->tabs) {
            // A signal to end the program is heard between two tabs, not after the last: the
            // rest are not made, and the saved tabs stay as they are on disk.
            if (shouldStopRestore && shouldStopRestore()) {
                restoreCut_ = true;
                sessionStore_.keepStoredSession();
                break;
            }
            const int before = tabs_.count();
            if (entry.type != TabType::editor)
                restoreTerminalTab(entry);
            else if (editorFiles_)
                editorFiles_->restoreTab(entry);
            // The new tab is the last one; what its entry held that this program does not know
            // goes with it into every save.
            if (tabs_.count() > before)
                if (TabState* tab = tabs_.find(tabs_.count() - 1)) tab->keptMembers = entry.keptMembers;
        }
        // The pages came in hidden; the last one shows now, as if it had been opened last, and
        // then the one that was on show, when that is another.
        if (const TabState* last = tabs_.active(); last && last->page()) {
            pages_.fadeIn(last->page(), pageFrame(), nullptr);
            focusActivePage();
        }
        if (restoreCut_) return !tabs_.isEmpty();
        const int onShow =
            plan->activeTab ? std::min(*plan->activeTab, tabs_.count() - 1) : tabs_.activeTab();
        if (onShow != tabs_.activeTab())
            switchToTab(onShow);
        else if (TabState* active = tabs_.active())
            tabCameOnShow(*active);

        onPagesChanged();
        onRestoreWindowState(*plan);
    }
    bars_.showSplitState();
    bars_.showTabs();
    bars_.showFooter();
    saveSession();
    return !tabs_.isEmpty();
}

void Workspace::restoreTerminalTab(const session::RestoreTab& entry) {
    createTab(entry.shell, entry.cwd, entry.colorHue, entry.tabId);
    TabState* tab = tabs_.active();
    if (!tab || !tab->splitContainer) return;
    if (entry.customName) tab->customName = entry.customName;

    if (observer_) observer_->tabRestored(*tab, entry);

    if (entry.split) {
        SplitContainer* c = tab->splitContainer;
        TerminalView* secondary =
            newPane(QRect(QPoint(0, 0), c->size()), entry.split->shell, entry.split->cwd.value_or(QString()),
                    entry.split->tabId.value_or(QString()));
        secondary->onShellExit = makeSecondaryExitHandler(c, secondary);
        // A new split takes its ratio from the remembered one of its orientation; this one is lent
        // the tab's own ratio, and the remembered one is put back after.
        const QString key = entry.split->vertical ? kSplitRatioVertical : kSplitRatioHorizontal;
        const bool hadStored = defaults_.hasStoredValue(key);
        const QVariant stored = defaults_.object(key);
        if (entry.split->ratio) defaults_.setValue(key, *entry.split->ratio);
        c->split(entry.split->vertical, secondary);
        if (entry.split->ratio) {
            if (hadStored)
                defaults_.setValue(key, stored);
            else
                defaults_.removeObject(key);
        }
        c->setActivePane(true);
    }
}
