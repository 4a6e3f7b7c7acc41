#pragma once

#include <git2.h>
#include <set>
#include <string>

// What git lists of a folder the index holds nothing of (`folder` relative to the top level, ending
// in '/'): with `eachFile` false the folder itself, when it holds a file that is not ignored at any
// depth or is a repository of its own; with `eachFile` true each such file, and each such
// repository as a folder. Empty folders, ignored files and what is not a file or a link (a FIFO, a
// socket, a device) count for nothing, as in git. The folders are walked without a bound on their
// depth; one that cannot be opened (no permission, a path longer than the system takes) counts as
// empty, as git counts it.
void listUntrackedFolder(git_repository* repo, const std::string& folder, bool eachFile,
                         std::set<std::string>& out);
