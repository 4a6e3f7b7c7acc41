#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>
#include <utility>

// The program a pane's shell is running in the foreground of its terminal (vim, less, a build),
// as closing the pane would end it: its name, and which program it is, to compare with the one
// there later. Its process group stays inside, so that a signal reaches it only through the pane's
// own consented endings.
struct ForegroundProgram {
    // `group` is the terminal's foreground process group; -1 when it could not be read.
    ForegroundProgram(pid_t group, QString name) : name(std::move(name)), group_(group) {}

    // The group leader's name, whole: `vim` for vim, the first command of a pipeline. When the
    // group cannot be read, the shell's own name: something runs there that we cannot see, and it is
    // named rather than ended unasked.
    QString name;
    friend bool operator==(const ForegroundProgram&, const ForegroundProgram&) = default;

private:
    friend class PaneProcessTestAccess;
    pid_t group_ = -1;
};

// None while the shell (started from `shellPath`) itself has the terminal, and when it is gone
// (nothing left to end). A shell that replaced itself with another program (`exec vim`) is that
// program now.
std::optional<ForegroundProgram> foregroundProgram(int masterFd, pid_t shellPid, const QString& shellPath);

// The whole name of process `pid` whose kernel name is `comm`: the kernel cuts names to 15 bytes,
// and a question that names the program shows the whole one, from its command line.
QString wholeProgramName(const QString& comm, pid_t pid);
