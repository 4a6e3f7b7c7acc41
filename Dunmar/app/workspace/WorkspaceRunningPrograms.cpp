// Nothing a user runs in a pane is ended behind their back: closing a tab or a split and switching
// a pane's shell ask first while a program other than the shell has the terminal.
#include "app/window/ContentView.h"
#include "app/workspace/RunningProgram.h"
#include "app/workspace/Workspace.h"
#include "chrome/AlertSheetView.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "terminalview/SplitContainer.h"
#include "terminalview/TerminalView.h"

QStringList Workspace::runningPrograms(const QList<TerminalView*>& panes) {
    QStringList programs;
    for (const TerminalView* pane : panes)
        if (pane)
            if (std::optional<QString> name = foregroundProgramName(pane->masterFd(), pane->childPid()))
                programs << *name;
    return programs;
}

void Workspace::askBeforeEndingPrograms(const QList<TerminalView*>& panes, std::function<void()> proceed) {
    const QStringList programs = runningPrograms(panes);
    if (programs.isEmpty() || !contentView_) {
        proceed();
        return;
    }
    // Every program that ends is named, one per pane, so that a split's second pane is not
    // forgotten behind the first.
    const bool one = programs.size() == 1;
    const std::string names = programs.join(QStringLiteral(", ")).toStdString();
    const QString title = qs(one ? Loc::programRunningTitle() : Loc::programsRunningTitle());
    const QString message =
        QString::fromStdString(one ? Loc::programRunningMessage(names) : Loc::programsRunningMessage(names));
    // Cancel is the default: a Return typed in haste keeps the program.
    const AlertSheetView::Answer end{.label = qs(Loc::programRunningEnd()), .onChoose = std::move(proceed)};
    const AlertSheetView::Answer cancel{
        .label = qs(Loc::cancel()), .accent = true, .isDefault = true, .isCancel = true};
    AlertSheetView::show(contentView_, title, message, {end, cancel});
}

QList<TerminalView*> Workspace::panesOf(const TabState& tab) {
    QList<TerminalView*> panes;
    if (tab.termView) panes << tab.termView.data();
    if (tab.splitContainer && tab.splitContainer->secondaryView())
        panes << tab.splitContainer->secondaryView();
    return panes;
}
