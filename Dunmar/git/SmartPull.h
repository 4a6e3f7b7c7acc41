#pragma once

#include "git/GitInProgress.h"
#include "git/GitOutcome.h"

#include <functional>

// Where an update stands, for the panel to say while it runs.
enum class UpdateStage {
    fetching,     // asking the remote, nothing of the user's touched yet
    changesAside, // the user's uncommitted changes are stashed while the remote is pulled from
    puttingBack,  // the pull ended; the changes are being put back
};

// A pull that keeps the user's uncommitted work: local changes are stashed first and restored
// afterwards (what was staged staged again), and a pull that fails is rolled back, merge or
// rebase, so no half-done operation is left behind. The press found no operation under way, so
// whatever is under way after the pull is the pull's own. Everything that reaches the remote (the
// fetch and the pull together) has the network time limit once, not each: a remote that never
// answers ends the update within it, with the changes put back and the limit named. `onStage` is
// called (on this thread) as the update moves on. Blocks.
GitOutcome smartPull(const GitPress& press, const std::function<void(UpdateStage)>& onStage = {});
