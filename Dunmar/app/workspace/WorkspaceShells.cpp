// The shell actions of the menus and the footer: a pane restarts with another shell, or the
// program in its foreground is ended.
#include "app/workspace/Workspace.h"

void Workspace::switchShellOfActivePane(int shellIndex) {
    switchShellOf(tabs_.activePane(), shellIndex);
}

void Workspace::switchShellOfPrimaryPane(int shellIndex) {
    const TabState* tab = tabs_.active();
    if (tab) switchShellOf(tab->termView, shellIndex);
}

void Workspace::switchShellOf(TerminalView* pane, int shellIndex) {
    if (!pane || shellIndex < 0 || shellIndex > 2) return;
    // The new shell ends the old one and whatever runs in it.
    const QPointer<Workspace> self(this);
    door_.ask(ending::Kind::switchShell, EndingScope::ofPane(pane),
              [self, target = QPointer<TerminalView>(pane), shellIndex](const EndingConsent&) {
                  if (!self || !target) return;
                  if (shellIndex == 0)
                      target->switchToShell1();
                  else if (shellIndex == 1)
                      target->switchToShell2();
                  else
                      target->switchToShell3();
                  self->bars_.showTabs();
                  self->bars_.showFooter();
              });
}

void Workspace::endProgramOf(TerminalView* pane, std::function<void(TerminalView&)> action) {
    if (!pane || !action) return;
    door_.ask(ending::Kind::endProgram, EndingScope::ofPane(pane),
              [target = QPointer<TerminalView>(pane), action](const EndingConsent&) {
                  if (target) action(*target);
              });
}
