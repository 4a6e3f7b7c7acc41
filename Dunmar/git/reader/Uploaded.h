#pragma once

#include "Records.h"

#include <git2.h>

// What the undo button asks about: "headCommit" <full id of the commit HEAD names>, then
// "uploadedTo" <short name of the first remote-tracking branch, by name, that holds it> when one
// does, or "uploadedError" <words> when that cannot be told (a commit missing from a partial clone:
// the library reports it missing, where git would fetch it). Nothing when HEAD names no commit.
void writeUploaded(readerrecords::Writer& out, git_repository* repo);
