#pragma once

#include "Records.h"

#include <string>

// Opens the repository around `cwd` and writes what the panel shows of it:
//   "state" <kind> <detail>: "work" inside a work tree, "none" outside any repository, "bare",
//     "gitdir" (inside the repository's own folder), "noworktree" (the work tree is elsewhere),
//     "unsafe" (owned by another user), "unreadable" (a format or a file the reader cannot read);
//     the detail is the library's words for the last three.
//   "folders" <top level> <git dir> <common dir>, all absolute, without a trailing slash.
//   "head" <"branch"|"unborn"|"detached"> <branch name> <abbreviated commit id>.
//   "upstream" <remote> <merge>, as configured; "counts" <ahead> <behind> when the upstream's
//     remote-tracking reference exists to count against.
//   "operation" <"merge"|"rebase"|"cherry-pick"|"revert"|"bisect"|"am">, one under way.
//   "promisor": objects may be missing on purpose (a partial clone), to be fetched by git.
//   "remote" <name> <url>, in the configuration's order.
//   "commit" <"%h %s" of HEAD>.
//   "status" <the bytes of "git status --porcelain=v2 -z"> (Status.h), then "unknown" <why> <index
//     letter> <path> for each path whose work-tree state cannot be told (why: "filter", "encoding",
//     "size", "unreadable"); or "statusError" <words>.
// `withStatus` false leaves the status out (a look at the remotes only).
void writeSnapshot(readerrecords::Writer& out, const std::string& cwd, bool withStatus);

// Opens the repository around `cwd` for a diff; writes "state" as above and returns nothing
// unless it is a work tree.
struct git_repository;
git_repository* openWorkTree(readerrecords::Writer& out, const std::string& cwd);
