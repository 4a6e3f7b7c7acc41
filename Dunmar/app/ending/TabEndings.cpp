#include "app/ending/TabEndings.h"

#include "app/tabs/EditorTabFiles.h"
#include "app/tabs/TabArithmetic.h"
#include "app/tabs/TabBars.h"
#include "app/tabs/TabList.h"
#include "app/tabs/TabTitle.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "terminalview/SplitContainer.h"
#include "terminalview/TerminalView.h"

#include <QDir>
#include <string_view>

TabEndings::TabEndings(TabEndingsHost& host, const TabList& tabs, TabBars& bars, QObject* parent)
    : QObject(parent), host_(host), tabs_(tabs), bars_(bars) {}

// ---- What an action would end --------------------------------------------------------------------

EndingScope TabEndings::scopeOfTab(int index) const {
    EndingScope scope;
    const TabState* tab = tabs_.find(index);
    if (!tab) return scope;
    for (TerminalView* pane : tab->panes()) scope.panes << pane;
    if (tab->type != TabType::editor || !tab->editorView) return scope;
    if (!tab->editorDirty && !tab->editorView->hasUnsavedText()) return scope;
    EndingScope::Editor editor{tabTitle(tab->customName, std::nullopt, QDir::homePath(), false)};
    // Save is offered for the tab's own editor, found again by its editor when the answer comes:
    // the tabs may have moved by then.
    editor.save = [self = QPointer<const TabEndings>(this),
                   view = tab->editorView](std::function<void(bool)> done) {
        const int now = self && view ? self->tabs_.indexOfEditorView(view) : -1;
        if (now < 0 || !self->editorFiles_) return done(false);
        self->editorFiles_->saveTab(now, false, std::move(done));
    };
    scope.unsavedEditors << editor;
    return scope;
}

EndingScope TabEndings::everything() const {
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

// ---- Tabs and panes ----------------------------------------------------------------------------

void TabEndings::endTabOfPage(const QWidget* page, const EndingConsent& consent) {
    if (!page) return;
    for (int i = 0; i < tabs_.count(); ++i)
        if (tabs_.at(i).page() == page) return host_.endTab(i, consent);
}

void TabEndings::closeTab(int index) {
    if (!tabmath::canClose(index, tabs_.count())) return;
    // The answer comes later; by then the tabs may have moved, so the tab is found again by its
    // page.
    const QPointer<TabEndings> self(this);
    door_.ask(ending::Kind::closeTab, scopeOfTab(index),
              [self, page = QPointer<QWidget>(tabs_.at(index).page())](const EndingConsent& consent) {
                  if (self) self->endTabOfPage(page, consent);
              });
}

void TabEndings::closeCurrentTab() {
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
        host_.hideWindowForClose();
        return;
    }
}

void TabEndings::closeTabUnasked(int index) {
    if (index < 0 || index >= tabs_.count()) return;
    const QPointer<TabEndings> self(this);
    door_.discardUnasked(
        ending::Kind::closeTab, scopeOfTab(index),
        [self, page = QPointer<QWidget>(tabs_.at(index).page())](const EndingConsent& consent) {
            if (!self || !page) return;
            // The last tab is never closed: a new terminal tab takes its place, as
            // when vim's last window goes and the shell is back.
            if (self->tabs_.count() == 1) self->host_.addTab();
            self->endTabOfPage(page, consent);
        });
}

void TabEndings::closePane(TerminalView* pane) {
    if (!pane) return;
    const QPointer<TabEndings> self(this);
    door_.ask(ending::Kind::closePane, EndingScope::ofPane(pane),
              [self, target = QPointer<TerminalView>(pane)](const EndingConsent& consent) {
                  if (self && target) self->host_.endPane(target, consent);
              });
}

void TabEndings::askToReplace(int index, const QString& incoming, std::function<void()> proceed,
                              std::function<void()> cancelled) {
    const TabState* tab = tabs_.find(index);
    if (!tab || tab->type != TabType::editor) {
        if (cancelled) cancelled();
        return;
    }
    const QString name = tabTitle(tab->customName, std::nullopt, QDir::homePath(), false);
    door_.askToReplace(
        scopeOfTab(index),
        [name = name.toStdString(), incoming = incoming.toStdString()] {
            return Loc::unsavedBeforeOpening(name, incoming);
        },
        std::move(proceed), std::move(cancelled));
}

// ---- Shells and programs -----------------------------------------------------------------------

void TabEndings::switchShellOfActivePane(int shellIndex) {
    switchShellOf(tabs_.activePane(), shellIndex);
}

void TabEndings::switchShellOfPrimaryPane(int shellIndex) {
    if (const TabState* tab = tabs_.active()) switchShellOf(tab->termView, shellIndex);
}

void TabEndings::switchShellOf(TerminalView* pane, int shellIndex) {
    if (!pane || shellIndex < 0 || shellIndex > 2) return;
    // The new shell ends the old one and whatever runs in it.
    const QPointer<TabEndings> self(this);
    door_.ask(ending::Kind::switchShell, EndingScope::ofPane(pane),
              [self, target = QPointer<TerminalView>(pane), shellIndex](const EndingConsent& consent) {
                  if (!self || !target) return;
                  target->process().switchToShell(shellIndex, consent);
                  self->bars_.showTabs();
                  self->bars_.showFooter();
              });
}

void TabEndings::endProgramOf(TerminalView* pane, ProgramEnding action) {
    if (!pane || !action) return;
    door_.ask(ending::Kind::endProgram, EndingScope::ofPane(pane),
              [target = QPointer<TerminalView>(pane), action](const EndingConsent& consent) {
                  if (target) action(target->process(), consent);
              });
}

void TabEndings::restartEndedShell(TerminalView* pane) {
    if (!pane) return;
    const PaneProcess& process = pane->process();
    // A shell that came back meanwhile (a quit question asked twice) is left alone.
    if (process.isShellAlive()) return;
    // The shell is gone, so nothing is at stake and the door lets the new one start at once.
    const QPointer<TabEndings> self(this);
    door_.ask(ending::Kind::switchShell, EndingScope::ofPane(pane),
              [self, target = QPointer<TerminalView>(pane)](const EndingConsent& consent) {
                  if (!self || !target) return;
                  if (!target->process().switchShell(target->process().currentShell(), consent)) return;
                  const QString notice =
                      QStringLiteral("\x1b[2m%1\x1b[0m\r\n").arg(qs(Loc::shellRestarted()));
                  target->terminal().process(std::string_view(notice.toStdString()));
                  self->bars_.showTabs();
                  self->bars_.showFooter();
              });
}
