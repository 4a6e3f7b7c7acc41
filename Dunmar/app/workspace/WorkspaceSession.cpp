// The open tabs kept across starts: written after every opened and closed tab and at the end,
// rebuilt once at launch.
#include "app/ToastService.h"
#include "app/session/StorageNotices.h"
#include "app/workspace/Workspace.h"
#include "bell/BellManager.h"
#include "chrome/HeaderBarView.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QTimer>
#include <memory>

namespace {

const QString kSplitRatioVertical = QStringLiteral("splitRatioV");
const QString kSplitRatioHorizontal = QStringLiteral("splitRatioH");

session::PaneSnapshot liveSnapshot(const TerminalView& view) {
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

session::PaneSnapshot Workspace::paneSnapshot(const TerminalView& view) const {
    // A restored pane whose shell has not started yet is saved as its entry was stored.
    if (std::optional<session::PaneSnapshot> stored = shellStarts_.storedAs(&view)) return *stored;
    return liveSnapshot(view);
}

void Workspace::whenShownTabReady(std::function<void()> ready) {
    auto once = std::make_shared<std::function<void()>>(std::move(ready));
    const QPointer<Workspace> self(this);
    const auto fire = [self, once] {
        if (!self || !*once) return;
        const std::function<void()> run = std::move(*once);
        *once = nullptr;
        run();
    };
    const TabState* shown = tabs_.active();
    TerminalView* pane = shown ? shown->termView.data() : nullptr;
    if (!pane || pane->process().shellReady() || !pane->process().isRunning()) {
        QTimer::singleShot(0, this, fire);
        return;
    }
    QTimer::singleShot(kShownTabPatienceMs, this, fire);
    std::function<void()> before = pane->onShellReady;
    pane->onShellReady = [before, fire] {
        if (before) before();
        // Out of the read that brought the output.
        QTimer::singleShot(0, fire);
    };
}

void Workspace::saveSession() {
    sessionStore_.save([this] { return sessionSnapshot(); });
}

session::SessionSnapshot Workspace::sessionSnapshot() const {
    session::SessionSnapshot snapshot;
    snapshot.tabs =
        session::savedTabs(tabs_, [this](const TabState& tab) -> std::optional<session::TerminalSnapshot> {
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
    storagenotices::show(toasts_, storagenotices::tabFoldersLost(plan->lostFolders));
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
        // Only the shells of the tab on show start now; the others wait for their turn behind it
        // (startShellsBehind), or for their tab to come on show.
        if (!restoreCut_)
            if (const TabState* shown =
                    tabs_.find(std::min(plan->activeTab.value_or(tabs_.activeTab()), tabs_.count() - 1)))
                for (TerminalView* pane : shown->panes()) pane->process().startPending();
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
    shellStarts_.hold(tab->termView,
                      {entry.shell, entry.storedCwd.value_or(tab->termView->process().workingDirectory()),
                       tab->termView->process().tabId()});

    if (observer_) observer_->tabRestored(*tab, entry);

    if (entry.split) {
        SplitContainer* c = tab->splitContainer;
        TerminalView* secondary =
            newPane(QRect(QPoint(0, 0), c->size()), entry.split->shell, entry.split->cwd.value_or(QString()),
                    entry.split->tabId.value_or(QString()));
        secondary->onShellExit = makeSecondaryExitHandler(c, secondary);
        shellStarts_.hold(secondary,
                          {entry.split->shell,
                           entry.split->storedCwd.value_or(secondary->process().workingDirectory()),
                           secondary->process().tabId()});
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
