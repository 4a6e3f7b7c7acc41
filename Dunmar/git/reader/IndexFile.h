#pragma once

#include <git2.h>
#include <string>

// The repository's index as git reads it, installed as the repository's own so that every later
// look (status, diff, submodules) uses it. The library reads an index by itself except one that git
// has split ("git update-index --split-index", or core.splitIndex): the entries then live in a
// shared file, "sharedindex.<id>", and the index itself holds only what changed since, which the
// library refuses as an unknown mandatory extension. Such an index is put together here, as git
// does. Nothing, with `error` set, when the index cannot be read.
git_index* repositoryIndex(git_repository* repo, std::string& error);
