#pragma once

#include "Unconverted.h"

#include <cstdint>
#include <git2.h>
#include <optional>
#include <string>
#include <vector>

// One path of "git status --porcelain=v2", with every field git gives it.
struct StatusEntry {
    char kind = '1'; // '1' changed, '2' renamed or copied, 'u' unmerged, '?' untracked
    char x = '.';    // the index against HEAD
    char y = '.';    // the work tree against the index
    // "N..." for a file; for a submodule "S" and whether its commit changed ('C'), it has tracked
    // changes ('M') and untracked files ('U').
    char sub[4] = {'N', '.', '.', '.'};
    // '1' and '2': the modes in HEAD, the index and the work tree; 'u': stages 1 to 3 and the work tree.
    uint32_t modes[4] = {};
    // '1' and '2': the ids in HEAD and the index; 'u': stages 1 to 3.
    git_oid ids[3] = {};
    char scoreLetter = 'R'; // '2': 'R' or 'C', with the similarity in percent
    unsigned score = 0;
    std::string path;     // relative to the top level; an untracked folder ends in '/'
    std::string origPath; // '2': the path it had
};

// A path whose work-tree state the reader cannot tell where git could (Unconverted.h): it is left
// out of the entries, and said as what it is. `x` is the index's letter against HEAD, which is known.
struct UnknownEntry {
    std::string path;
    char x = '.';
    Unknown why = Unknown::unreadable;
};

struct StatusList {
    std::vector<StatusEntry> entries; // in git's order: changed paths by path, then untracked
    std::vector<UnknownEntry> unknown;
};

// How far a status looks: a submodule's own status, which git reads to tell whether it has changes,
// leaves its untracked files out when its "ignore" setting says so, and is nested in another.
struct StatusOptions {
    bool untracked = true;
    int depth = 0;
};

// The status of the work tree as "git status --porcelain=v2" gives it, from the index, HEAD and the
// files alone: no filter, hook or fsmonitor runs, nothing is written and no object is fetched. What
// cannot be known that way is in `unknown`. Nothing, with `error` set, when the repository cannot be
// read in full (an object that is missing, an index of a format the library does not know).
std::optional<StatusList> readStatus(git_repository* repo, std::string& error,
                                     const StatusOptions& options = {});

// The entries as "git status --porcelain=v2 -z" prints them.
std::string porcelainV2(const StatusList& list);
