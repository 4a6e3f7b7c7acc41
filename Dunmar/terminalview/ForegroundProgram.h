#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

// The program a pane's shell is running in the foreground of its terminal (vim, less, a build),
// as closing the pane would end it.
struct ForegroundProgram {
    // The terminal's foreground process group; -1 when it could not be read.
    pid_t group = -1;
    // The group leader's name, whole: `vim` for vim, the first command of a pipeline. When the
    // group cannot be read, the shell's own name: something runs there that we cannot see, and it is
    // named rather than ended unasked.
    QString name;
    friend bool operator==(const ForegroundProgram&, const ForegroundProgram&) = default;
};

// None while the shell (started from `shellPath`) itself has the terminal, and when it is gone
// (nothing left to end). A shell that replaced itself with another program (`exec vim`) is that
// program now.
std::optional<ForegroundProgram> foregroundProgram(int masterFd, pid_t shellPid, const QString& shellPath);

// The whole name of process `pid` whose kernel name is `comm`: the kernel cuts names to 15 bytes,
// and a question that names the program shows the whole one, from its command line.
QString wholeProgramName(const QString& comm, pid_t pid);
