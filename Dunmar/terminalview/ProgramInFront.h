#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

// Who has a pane's terminal: its foreground process group (the shell's own while the shell waits at
// its prompt, vim's while vim runs). Text meant for one program is given to no other: a pane's
// program that ended or went to the background, or one started since, is another one in front.
// A program is its process: one that only replaces its own image as it starts (a version
// manager's shim: env, then bash, then python3, all under one process id) stays the same program.
struct ProgramInFront {
    // The terminal's foreground process group.
    pid_t group = -1;
    // When the group's leader started (clock ticks since boot): a later group under the same
    // number is another one. 0 once the leader is gone while the rest of its group lives on.
    unsigned long long leaderStart = 0;
    // What the leader runs now, for people to read; it changes with each image the leader takes on,
    // and tells no program from another.
    QString leaderName;

    // The same group under the same leader, whatever that leader runs now.
    bool isSameProgram(const ProgramInFront& other) const {
        return group == other.group && leaderStart == other.leaderStart;
    }
    // One text for the group and its leader, equal for the same program and only for it.
    QString key() const;
};

// Who has the terminal whose master side is `masterFd`; none when that cannot be told (no
// terminal, or nobody in its foreground).
std::optional<ProgramInFront> programInFront(int masterFd);
