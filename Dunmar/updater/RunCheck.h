#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Before a new version takes the install's place, the copy that installs it runs the new
// executable once in a mode of its own: it loads its libraries (every symbol bound at once) and its
// modules, says its version and ends, before anything of the program proper runs: no window, no
// display, no lock, none of the user's files. A new version that cannot run here (the loader
// refuses it, it crashes before its own start, it answers something else, or nothing in time) is
// refused while the old version is still in place, so that no start of the install ever meets it.
// The one argument the program reads besides those the updater hands over.
inline const char* const kCheckRunsFlag = "--check-runs";
inline constexpr int kCheckRunsTimeoutMs = 30000;

// The command line is the executable and the check's flag, and nothing else.
bool isRunCheck(int argc, char** argv);

// Answers the check for the running executable: opens every module built with it, without calling
// any, then says its version on the standard output. The process's exit status.
int answerRunCheck();

// What a copy of `version` answers.
QByteArray runCheckAnswer(const QString& version);

// Runs `executable` (from its own folder) in the check mode, for at most `timeoutMs`, and ends
// whatever it started. None when it answered as a copy of `version` does; else why not, in a few
// words ("crashed at its start (Segmentation fault)"). Blocking: run it off the main thread.
std::optional<QString> whyItDoesNotRun(const QString& executable, const QString& version,
                                       int timeoutMs = kCheckRunsTimeoutMs);
