#pragma once

#include "git/GitRunner.h"
#include "git/ReaderAnswer.h"

#include <QString>
#include <optional>

// The one door of the panel's automatic looks at a repository: whatever a change of folder, the
// timer, a saved tab at start, git's own files changing or a click on a row wants to show is read
// by the repository reader (the program dunmar-gitread beside the executable, reader/main.cpp),
// which cannot start a program, reach the network or write a file. The readers are started through
// the door of the program's own files and kept between looks (KeptReaders.h). git runs only for the buttons
// the user presses, and for the background fetch of a repository the user works with.
namespace gitreader {

enum class Look {
    snapshot, // the repository around the folder, with its changed files
    remotes,  // the same without the files
    diff,     // one file's change (`path`, relative to the top level)
    uploaded, // HEAD's commit, and the remote-tracking branch that holds it
};

struct ReaderRun {
    std::optional<ReaderAnswer> answer;
    // Why there is no answer: the reader was refused (missing, not the file built with the
    // program, in a folder others can write), ran out of time, wrote too much, or answered with
    // something this program does not read.
    QString error;
};

// Runs the reader in `cwd` to its end; blocks, so it is called off the GUI thread.
ReaderRun look(Look what, const QString& cwd, const GitTimeLimits& limits, const QByteArray& path = {});

} // namespace gitreader
