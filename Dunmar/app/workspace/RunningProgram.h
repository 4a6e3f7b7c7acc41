#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/types.h>

class QWidget;
class TerminalView;

// The program a pane's shell is running in the foreground of its terminal (vim, less, a build),
// by the name the kernel keeps for it; none while the shell itself has the terminal, or when the
// terminal or the shell is gone.
std::optional<QString> foregroundProgramName(int masterFd, pid_t shellPid);

// The whole name of process `pid` whose kernel name is `comm`: the kernel cuts names to 15 bytes,
// and a question that names the program shows the whole one, from its command line.
QString wholeProgramName(const QString& comm, pid_t pid);

// The programs other than the shell that `panes` run in the foreground, one per pane that runs one.
QStringList runningPrograms(const QList<TerminalView*>& panes);

// Nothing a user runs in a pane is ended behind their back: runs `proceed` at once when none of
// `panes` runs a program (or there is no `sheetHost` to ask over), else after the user agreed to
// end them in a question over `sheetHost` that names every one; nothing happens when they cancel.
void askBeforeEndingPrograms(QWidget* sheetHost, const QList<TerminalView*>& panes,
                             std::function<void()> proceed);
