#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

// A process told from any other that ever had its number: its id, the moment it started (in clock
// ticks since the machine booted) and the boot it started in. A number taken over by a later
// process, or one from before a restart, is not the process it was.
struct ProcessIdentity {
    qint64 pid = 0;
    quint64 startTicks = 0;
    QString bootId;

    bool operator==(const ProcessIdentity&) const = default;
};

// The identity of the running process `pid`; none when the system does not tell it (no such
// process, no /proc).
std::optional<ProcessIdentity> processIdentity(pid_t pid);

enum class ProcessState {
    running,
    gone,
    // The process may run, but the system does not let this one see it (another user's process
    // behind a /proc that hides them, no /proc at all): to be treated as running.
    unknown,
};
ProcessState processState(const ProcessIdentity& identity);
