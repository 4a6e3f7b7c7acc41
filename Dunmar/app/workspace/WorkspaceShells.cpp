// The shell actions of the menus and the footer: a pane restarts with another shell.
#include "app/window/ContentView.h"
#include "app/workspace/RunningProgram.h"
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
    askBeforeEndingPrograms(contentView_, {pane}, [self, target = QPointer<TerminalView>(pane), shellIndex] {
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
