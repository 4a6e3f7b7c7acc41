#pragma once

#include "git/GitRunner.h"
#include "git/GitStatus.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What one refresh learns of the repository that contains a folder, from the repository alone:
// nothing here talks to a remote, so a slow or hung remote never holds the status back. The
// counts are against the remote-tracking branch as the last fetch left it.
struct RepositorySnapshot {
    QString cwd; // the folder it describes
    bool isRepo = false;
    QString branch; // empty on a detached HEAD
    QStringList remotes;
    bool hasRemote = false; // at least one remote
    // The branch's upstream as configured ("branch.<name>.remote" and ".merge", the branch name on
    // the remote without "refs/heads/"); `hasUpstream` only when git could count against it.
    QString upstreamRemote;
    QString upstreamBranch;
    bool hasUpstream = false;
    int ahead = 0;
    int behind = 0;
    std::vector<GitFileEntry> entries;
    QString projectName;             // the last component of the folder followed
    std::optional<QString> topLevel; // set exactly when isRepo
    QString gitDir;                  // where HEAD and the index are (absolute)
    QString commonDir;               // where the references are (absolute; the same outside worktrees)
    std::optional<QString> lastCommit;
    // The filter drivers the repository configures, which its status must not run.
    QStringList filterDrivers;
    // "status" gave no answer: `entries` says nothing, and the state shown before stays.
    bool statusFailed = false;
    QString statusError; // git's words, or that it ran out of time

    // The remote a fetch or a push goes to: the upstream's, else "origin", else the only one.
    QString pushRemote() const;
};

// Runs the refresh's git commands one after another in `cwd`; blocks, so it runs off the GUI thread.
RepositorySnapshot takeRepositorySnapshot(const QString& cwd, const GitTimeLimits& limits);

// The status again, for a repository whose own files (HEAD, the index, the references, the
// configuration) have not changed since `previous` was taken: one git command instead of the
// refresh's four, the folders, remotes and last commit kept from `previous`. The branch and its
// counts come with the status. Blocks.
RepositorySnapshot takeStatusAgain(const RepositorySnapshot& previous, const GitTimeLimits& limits);

// Brings `remote`'s tracking branches up to date, hardened as every automatic command. True when
// git fetched. Blocks (up to the network time limit).
bool fetchRemote(const QString& topLevel, const QString& remote, const GitTimeLimits& limits);
