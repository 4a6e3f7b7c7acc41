#pragma once

#include "git/GitInProgress.h"
#include "git/GitOutcome.h"

// A pull that keeps the user's uncommitted work: local changes are stashed first and restored
// afterwards (what was staged staged again), and a pull that fails is rolled back, merge or
// rebase, so no half-done operation is left behind. The press found no operation under way, so
// whatever is under way after the pull is the pull's own. Blocks.
GitOutcome smartPull(const GitPress& press);
