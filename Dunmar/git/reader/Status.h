#pragma once

#include <git2.h>
#include <optional>
#include <string>

// The changed files of the work tree as "git status --porcelain=v1 -z --ignore-submodules=dirty"
// lists them, byte for byte: "XY path\0" per file, "XY path\0old path\0" for a rename or copy, the
// tracked files in path order, then the untracked ones. Read from the index, HEAD and the files
// alone: no filter, hook or fsmonitor runs, nothing is written and no object is fetched. Nothing,
// with `error` set, when the repository cannot be read in full (an object that is missing, an index
// of a format the library does not know).
std::optional<std::string> porcelainStatus(git_repository* repo, std::string& error);
