#pragma once

#include "Records.h"

#include <git2.h>
#include <string>

// The two halves of one file's change, as "git diff --cached -- <path>" and "git diff -- <path>"
// print them: "staged" <patch> and "unstaged" <patch> (either may be empty), or "diffError" <words>.
// A staged rename is shown against the file it was. No external diff, text conversion or filter
// program runs; a submodule is shown by its commits, never by its own files. Each half is cut at
// `kMaxDiffBytes`. In place of a half that cannot be compared as git would: "stagedUnknown" or
// "unstagedUnknown" <why> (Unconverted.h's words, or "special" for what is not a file at all).
// `path` is relative to the top level, as git gave it.
inline constexpr size_t kMaxDiffBytes = 4u << 20;
void writeFileDiff(readerrecords::Writer& out, git_repository* repo, const std::string& path);
