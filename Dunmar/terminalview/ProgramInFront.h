#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

// Who has a pane's terminal: its foreground process group (the shell's own while the shell waits at
// its prompt, vim's while vim runs). Text meant for one program is given to no other: a pane's
// program that ended or went to the background, or one started since, is another one in front.
struct ProgramInFront {
    // The terminal's foreground process group.
    pid_t group = -1;
    // When the group's leader started (clock ticks since boot) and what it runs: a later group
    // under the same number, or the leader running another program (`exec less`), is another one.
    // 0 and empty once the leader is gone while the rest of its group lives on.
    unsigned long long leaderStart = 0;
    QString leaderName;

    friend bool operator==(const ProgramInFront&, const ProgramInFront&) = default;
    // One text that holds all of it, equal for the same program and only for it.
    QString key() const;
};

// Who has the terminal whose master side is `masterFd`; none when that cannot be told (no
// terminal, or nobody in its foreground).
std::optional<ProgramInFront> programInFront(int masterFd);
