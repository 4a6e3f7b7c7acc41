#pragma once

// A terminal program (vim, nano) run on a pseudo-terminal and fed keys as a terminal sends them,
// for tests that compare what our editor modes do with what the real editors do.

#include <QByteArray>
#include <QStringList>

namespace terminalprogram {

struct Run {
    QStringList argv;         // the program and its arguments
    QByteArray term = "dumb"; // TERM
    // Text the program's screen shows once it reads keys; the keys wait for it (a program that
    // sets up its terminal may drop what was typed before). Empty: the keys go at once.
    QByteArray ready;
    QByteArray input; // the keys, as the terminal's bytes
};

// Runs the program on a 24x80 terminal and types the input; its screen is read and dropped. True
// when it ended by itself with status 0.
bool run(const Run& run);

} // namespace terminalprogram
