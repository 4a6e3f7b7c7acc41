#pragma once

#include "git/GitRunner.h"
#include "localisation/LocText.h"

#include <QByteArray>
#include <QString>

// An operation git has begun in a repository and not finished: it waits for the user in the
// terminal, and git's own files (MERGE_HEAD, rebase-merge/, BISECT_LOG, ...) hold what it needs to
// continue or to be undone. A button that stashes, pulls, stages or commits in the middle of one
// throws that away, so the panel's buttons leave such a repository alone.
enum class GitInProgress { none, merge, rebase, applyingPatches, cherryPick, revert, bisect };

// What a button needs to know of the repository at the moment it is pressed, read afresh from
// git's own files, never from what a refresh saw earlier.
struct RepositoryAtPress {
    // False when git's folders could not be read for certain (git failed or ran out of time, an
    // answer that is not one absolute path per line, a file that cannot be looked at): the press
    // is refused, `error` says why.
    bool readable = false;
    QString error;
    GitInProgress inProgress = GitInProgress::none;
    QByteArray commonDir; // the repository's git folder shared by all its worktrees (absolute)
    QByteArray indexFile; // the work tree's index (absolute)
};

// What a button's git work is given: the repository shown when the button was pressed, and what
// was read of it at that moment. Only the panel's door for buttons (GitPanelActions) makes one,
// after it has made sure that no operation of git's is under way.
struct GitPress {
    QString topLevel;
    RepositoryAtPress repository;
    GitTimeLimits limits;
};

// Asks git where its files are (`rev-parse --git-path`, which knows worktrees and moved folders)
// and looks at them. Blocks, so it runs off the GUI thread.
RepositoryAtPress readRepositoryAtPress(const QString& topLevel, const GitTimeLimits& limits);

// The panel's reason for refusing, naming the operation and how to end it in the terminal.
LocText inProgressRefusal(GitInProgress inProgress);
