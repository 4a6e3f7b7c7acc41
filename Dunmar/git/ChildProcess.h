#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a child may write to each of its outputs. Far above any status, diff or log the panel
// reads, but a repository (or a program its folder names) cannot fill memory through it.
inline constexpr qsizetype kChildOutputLimit = 64 * 1024 * 1024;

// One finished run of a child process.
struct ChildRun {
    bool started = false;
    bool timedOut = false;
    bool outputCut = false; // stopped for writing past kChildOutputLimit
    int exitCode = -1; // -1 when it did not end normally
    QByteArray out;
    QByteArray err;
    QString launchError;

    bool succeeded() const { return started && !timedOut && !outputCut && exitCode == 0; }
};

// Runs `program` to its end and blocks the calling thread, so it is called off the GUI thread only.
// The child reads an empty standard input and runs in a session of its own without a controlling
// terminal, so that an ssh or credential prompt fails instead of waiting for an answer. When it is
// still running after `timeLimitMs`, or writes more than kChildOutputLimit, it and every process it
// started are killed.
ChildRun runChild(const QString& program, const QStringList& args, const QString& cwd,
                  const QProcessEnvironment& env, int timeLimitMs);
