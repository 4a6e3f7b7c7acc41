#pragma once

// The process number of a pane's shell, its terminal's descriptor and the process group of the
// program in its foreground, which tests compare, signal and ask the kernel about; the program reaches them
// only through the pane process's own questions and its consented endings. Only tests include this header.

#include "terminalview/PaneProcess.h"

#include <sys/types.h>

class PaneProcessTestAccess {
public:
    explicit PaneProcessTestAccess(const PaneProcess& process) : p_(process) {}

    pid_t shellPid() const { return p_.session_.childPid(); }
    int masterFd() const { return p_.session_.masterFd(); }
    // The process group of a program in the foreground of a pane's terminal.
    static pid_t groupOf(const ForegroundProgram& program) { return program.group_; }

private:
    const PaneProcess& p_;
};
