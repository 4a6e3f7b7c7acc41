#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The hand-over to a freshly installed copy, watched from outside both copies. The old copy, about
// to quit, starts its own executable (from the backup it has just become) in this mode; the watcher
// takes the hand-over's record over, starts the new copy and waits for its verdict: the new copy
// says it came up in a file the watcher names to it ("--report-to"). Once it has, the backup goes.
// When the new copy ends first (an exit, a crash, an executable that does not run) or stays silent
// too long, the watcher makes the verdict against it, puts the backup back in place of the install
// and starts the old copy again, telling it why, so that a broken release never leaves the user
// without a program.
struct UpdateWatch {
    QString installRoot;
    QString newExecutable;
    QString backupPath; // the install's backup (see InstallSiblings.h): its id names the record and verdict
    // The old copy's executable inside the backup (by file name): what runs again after a roll back.
    QString oldExecutableName;
    // How long the new copy has to report itself healthy.
    int healthTimeoutMs = 90000;
};

inline const char* const kWatchUpdateFlag = "--watch-update";
inline const char* const kUpdateFailedFlag = "--update-failed";
inline const char* const kHealthTimeoutFlag = "--health-timeout";
inline const char* const kUndoneVersionFlag = "--undone-version";
inline const char* const kReportToFlag = "--report-to";

// The arguments that start a watcher for `watch` (after the executable).
QStringList watcherArguments(const UpdateWatch& watch);
// The watch the command line asks for, when it starts with the watcher's flag.
std::optional<UpdateWatch> updateWatchArgument(int argc, char** argv);

// Runs the watch to its end; the process's exit status. Blocking; no Qt application is needed.
int runUpdateWatcher(const UpdateWatch& watch);

// The reason a restored copy was handed ("--update-failed <reason>"), made safe to show: one line
// of printable text of bounded length.
std::optional<QString> updateFailedArgument(int argc, char** argv);

// The verdict file a new copy was told to make once it has come up ("--report-to <file>").
std::optional<QString> handOverReportArgument(int argc, char** argv);

// The version of the update that was undone ("--undone-version <version>"), when it reads as one.
std::optional<QString> updateUndoneVersionArgument(int argc, char** argv);
