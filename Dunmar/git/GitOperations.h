#pragma once

#include "git/GitInProgress.h"
#include "git/GitOutcome.h"
#include "git/GitRunner.h"

#include <optional>

// The git work behind the panel's buttons, each run as the user's own git in the repository the
// panel shows; outcomes are the feedback line's. Those that act on a repository take the press
// the panel's door made for them. All block, so they run off the GUI thread.

// The folder becomes a repository; no text on success.
GitOutcome initRepository(const QString& folder, const GitTimeLimits& limits);

// Stages everything and commits it with `message`. git stages and commits in a copy of the index,
// so a commit that fails leaves what the user had staged as it was; only once the commit exists
// does the index follow it.
struct SaveOutcome {
    GitOutcome outcome;
    bool committed = false;    // the repository changed
    bool commitFailed = false; // git got as far as the commit (its hooks ran), so files may have changed
};
SaveOutcome saveAll(const GitPress& press, const QString& message);

// What the undo button asks about: the commit HEAD names now, and the remote-tracking branch that
// already holds it (it was uploaded), if any.
struct UndoQuestion {
    std::optional<QString> commit; // none: nothing to undo, `error` says why
    QString uploadedTo;
    QString error;
};
UndoQuestion askUndo(const GitPress& press);

// Takes back `commit`, the one the user confirmed, keeping its changes staged; refused when HEAD
// has moved on since the question.
GitOutcome undoCommit(const GitPress& press, const QString& commit);

// Pushes `branch` to its upstream branch on `remote`, or, without one, to a new branch of its name
// there that becomes its upstream.
GitOutcome upload(const GitPress& press, const QString& remote, const QString& branch,
                  const QString& upstreamBranch);

// A repository just made on the service becomes "origin" and gets `branch`.
GitActionResult publishToNewRemote(const GitPress& press, const QString& url, const QString& branch);
