#pragma once

#include "Records.h"

#include <git2.h>
#include <string>

// The two halves of one file's change, as "git diff --cached -- <path>" and "git diff -- <path>"
// print them: "staged" <patch> and "unstaged" <patch> (either may be empty), or "diffError" <words>.
// No external diff, text conversion or filter program runs; a submodule is shown by its commits,
// never by its own files. Each half is cut at `kMaxDiffBytes`.
inline constexpr size_t kMaxDiffBytes = 4u << 20;
void writeFileDiff(readerrecords::Writer& out, git_repository* repo, const std::string& path);
