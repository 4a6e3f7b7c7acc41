#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The hand-over to a freshly installed copy, watched from outside both copies. The old copy, about
// to quit, starts its own executable (from the backup it has just become) in this mode; the watcher
// starts the new copy and waits until the new copy reports itself healthy by taking the backup
// away. When the new copy ends first (an exit, a crash, an executable that does not run) or stays
// silent too long, the watcher removes the new install, puts the backup back in its place and
// starts the old copy again, telling it why, so that a broken release never leaves the user
// without a program.
struct UpdateWatch {
    QString installRoot;
    QString newExecutable;
    QString backupPath;
    // The old copy's executable inside the backup (by file name): what runs again after a roll back.
    QString oldExecutableName;
    // How long the new copy has to report itself healthy.
    int healthTimeoutMs = 90000;
};

inline const char* const kWatchUpdateFlag = "--watch-update";
inline const char* const kUpdateFailedFlag = "--update-failed";
inline const char* const kHealthTimeoutFlag = "--health-timeout";
inline const char* const kUndoneVersionFlag = "--undone-version";

// The arguments that start a watcher for `watch` (after the executable).
QStringList watcherArguments(const UpdateWatch& watch);
// The watch the command line asks for, when it starts with the watcher's flag.
std::optional<UpdateWatch> updateWatchArgument(int argc, char** argv);

// Runs the watch to its end; the process's exit status. Blocking; no Qt application is needed.
int runUpdateWatcher(const UpdateWatch& watch);

// The reason a restored copy was handed ("--update-failed <reason>"), made safe to show: one line
// of printable text of bounded length.
std::optional<QString> updateFailedArgument(int argc, char** argv);

// The version of the update that was undone ("--undone-version <version>"), when it reads as one.
std::optional<QString> updateUndoneVersionArgument(int argc, char** argv);
