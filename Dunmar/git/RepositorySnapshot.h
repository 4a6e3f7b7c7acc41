#pragma once

#include "git/GitRunner.h"
#include "git/GitStatus.h"
#include "git/ReaderAnswer.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What one refresh learns of the repository that contains a folder, from the repository alone:
// nothing here talks to a remote, so a slow or hung remote never holds the status back. The
// counts are against the remote-tracking branch as the last fetch left it. It is read by the
// repository reader (GitReader.h), which cannot start a program the folder names.
struct RepositorySnapshot {
    QString cwd;         // the folder it describes
    bool isRepo = false; // inside a work tree the reader could open
    // Where the folder stands; outside a work tree it says why no tracking is offered.
    RepoKind kind = RepoKind::none;
    QString kindDetail;
    QString branch; // empty on a detached HEAD
    HeadKind head = HeadKind::unborn;
    QString headId;    // HEAD's abbreviated commit id (what a detached HEAD is at)
    QString operation; // "merge", "rebase", "cherry-pick", "revert", "bisect", "am" under way, or ""
    // Objects may be missing on purpose (a partial clone): only git's fetch brings them.
    bool promisor = false;
    QStringList remotes;
    bool hasRemote = false; // at least one remote
    // The branch's upstream as configured ("branch.<name>.remote" and ".merge", the branch name on
    // the remote without "refs/heads/"); `hasUpstream` only when it could be counted against.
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
    // The reader gave no answer at all (missing, out of time): nothing here describes the folder.
    bool lookFailed = false;
    // No list of changed files: `entries` says nothing, and the state shown before stays.
    bool statusFailed = false;
    // ... because the reader cannot read them in this repository (a format it does not know, an
    // object that is missing): said as such, never as a list.
    bool statusUnreadable = false;
    QString statusError; // the reader's words, or that it ran out of time

    // The remote a fetch or a push goes to: the upstream's, else "origin", else the only one.
    QString pushRemote() const;
};

// Reads the repository around `cwd` in one run of the reader; blocks, so it runs off the GUI thread.
RepositorySnapshot takeRepositorySnapshot(const QString& cwd, const GitTimeLimits& limits);

// Brings `remote`'s tracking branches up to date with git, hardened as the fetch is (GitCommands.h).
// True when git fetched. Blocks (up to the network time limit).
bool fetchRemote(const QString& topLevel, const QString& remote, const GitTimeLimits& limits);
