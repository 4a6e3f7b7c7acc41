// The state the header and footer show, pushed in by the controller, and the shell actions of the
// menus and the footer.
#include "app/tabs/TabTitle.h"
#include "app/workspace/Workspace.h"
#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"
#include "platform/ProcessCwd.h"

#include <QDir>

// The titles are built from the tab list, with each terminal tab's current folder read from its
// shell process and the home path given as well.
QStringList Workspace::tabTitles() const {
    return ::tabTitles(
        tabs_,
        [this](int i) -> std::optional<QString> {
            const TerminalView* view = tabs_.at(i).termView;
            // A pid below 1 means no shell is running, so no folder is read for that tab.
            if (!view || view->childPid() < 1) return std::nullopt;
            return cwdForPid(view->childPid());
        },
        QDir::homePath());
}

void Workspace::updateHeaderTabs() {
    // Before attach() there is no header, and the update is dropped.
    if (!headerView_) return;
    QList<QColor> colors;
    QList<bool> bells;
    for (const TabState& tab : tabs_.tabs()) {
        colors << tab.color;
        bells << tab.hasBell;
    }
    headerView_->updateTabs(tabs_.count(), tabs_.activeTab(), tabTitles(), colors, bells);
    const TabState* active = tabs_.active();
    const bool isEditor = active && active->type == TabType::editor;
    headerView_->setFileButtonsVisible(isEditor);
    // The preview button shows only for an editor tab whose file can be previewed, and only then
    // is its on state pushed.
    const bool previewable = isEditor && isTabPreviewable(tabs_.activeTab());
    headerView_->setPreviewButtonVisible(previewable);
    if (previewable) headerView_->setPreviewActive(active->previewActive);
}

void Workspace::updateFooter() {
    if (!footerView_) return;
    const TabState* tab = tabs_.active();
    // With no tabs the footer keeps what it last showed.
    if (!tab) return;
    const bool isEditor = tab->type == TabType::editor;
    footerView_->setEditorMode(isEditor);
    if (isEditor) {
        footerView_->setActiveEditorMode(tab->editorMode);
        return;
    }
    const TerminalView* pane = activePane();
    if (!pane) return;
    // A pane without a running shell leaves the footer as it was.
    if (pane->childPid() >= 1) footerView_->update(pane->currentShell(), pane->childPid());
}

void Workspace::switchShellOfActivePane(int shellIndex) {
    switchShellOf(activePane(), shellIndex);
}

void Workspace::switchShellOfPrimaryPane(int shellIndex) {
    const TabState* tab = tabs_.active();
    if (tab) switchShellOf(tab->termView, shellIndex);
}

void Workspace::switchShellOf(TerminalView* pane, int shellIndex) {
    // Only indexes 0 to 2 exist, one for each switchToShell method; any other is ignored.
    if (!pane || shellIndex < 0 || shellIndex > 2) return;
    // The new shell ends the old one and whatever runs in it.
    const QPointer<Workspace> self(this);
    askBeforeEndingPrograms({pane}, [self, target = QPointer<TerminalView>(pane), shellIndex] {
        if (!self || !target) return;
        if (shellIndex == 0)
            target->switchToShell1();
        else if (shellIndex == 1)
            target->switchToShell2();
        else
            target->switchToShell3();
        // The new shell changes the tab's title and the footer's shell, so both are pushed again.
        self->updateHeaderTabs();
        self->updateFooter();
    });
}
