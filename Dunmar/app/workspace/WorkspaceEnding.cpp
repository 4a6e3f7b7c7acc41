// Closing tabs through the door: what each close would end, and the close command's choice
// between a pane, a tab and hiding the window.
#include "app/tabs/TabArithmetic.h"
#include "app/tabs/TabTitle.h"
#include "app/workspace/Workspace.h"

#include <QDir>

EndingScope Workspace::scopeOfTab(int index) const {
    EndingScope scope;
    const TabState* tab = tabs_.find(index);
    if (!tab) return scope;
    for (TerminalView* pane : tab->panes()) scope.panes << pane;
    if (tab->type != TabType::editor || !tab->editorView) return scope;
    if (!tab->editorDirty && !tab->editorView->hasUnsavedText()) return scope;
    EndingScope::Editor editor{tabTitle(tab->customName, std::nullopt, QDir::homePath(), false)};
    // Save is offered for the tab's own editor, found again by its editor when the answer comes:
    // the tabs may have moved by then.
    editor.save = [self = QPointer<const Workspace>(this),
                   view = tab->editorView](std::function<void(bool)> done) {
        const int now = self && view ? self->tabs_.indexOfEditorView(view) : -1;
        if (now < 0 || !self->editorFiles_) return done(false);
        self->editorFiles_->saveTab(now, false, std::move(done));
    };
    scope.unsavedEditors << editor;
    return scope;
}

EndingScope Workspace::everything() const {
    EndingScope scope;
    for (int i = 0; i < tabs_.count(); ++i) {
        EndingScope tab = scopeOfTab(i);
        scope.panes << tab.panes;
        for (EndingScope::Editor& editor : tab.unsavedEditors) {
            // Many at once cannot be saved from one answer: they are named, and kept or let go.
            editor.save = {};
            scope.unsavedEditors << editor;
        }
    }
    return scope;
}

void Workspace::closeTab(int index) {
    if (!tabmath::canClose(index, tabs_.count())) return;
    const TabState& tab = tabs_.at(index);
    // The answer comes later; by then the tabs may have moved, so the tab is found again by its
    // page.
    const QPointer<Workspace> self(this);
    door_.ask(ending::Kind::closeTab, scopeOfTab(index),
              [self, page = QPointer<QWidget>(tab.page())](const EndingConsent& consent) {
                  if (!self || !page) return;
                  for (int i = 0; i < self->tabs_.count(); ++i)
                      if (self->tabs_.at(i).page() == page) return self->endTab(i, consent);
              });
}

void Workspace::closeCurrentTab() {
    const TabState* tab = tabs_.active();
    const bool split = tab && tab->splitContainer && tab->splitContainer->isSplit();
    switch (tabmath::closeCurrentTabCommand(tabs_.count(), split)) {
    case tabmath::CloseCommand::closeFocusedPane:
        closePane(tabs_.activePane());
        return;
    case tabmath::CloseCommand::closeActiveTab:
        closeTab(tabs_.activeTab());
        return;
    case tabmath::CloseCommand::hideWindow:
        onHideWindow();
        return;
    }
}

void Workspace::closeTabUnasked(int index) {
    if (index < 0 || index >= tabs_.count()) return;
    const QPointer<Workspace> self(this);
    door_.discardUnasked(
        ending::Kind::closeTab, scopeOfTab(index),
        [self, page = QPointer<QWidget>(tabs_.at(index).page())](const EndingConsent& consent) {
            if (!self || !page) return;
            // The last tab is never closed: a new terminal tab takes its place, as
            // when vim's last window goes and the shell is back.
            if (self->tabs_.count() == 1) self->addTab();
            for (int i = 0; i < self->tabs_.count(); ++i)
                if (self->tabs_.at(i).page() == page) return self->endTab(i, consent);
        });
}
