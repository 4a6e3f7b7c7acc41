#pragma once

#include "Unconverted.h"

#include <git2.h>
#include <optional>
#include <string>

// How much of a submodule's state git's status shows: its "ignore" setting (submodule.<name>.ignore
// in the repository's configuration, else in ".gitmodules", else diff.ignoreSubmodules).
enum class SubmoduleIgnore { none, untracked, dirty, all };
SubmoduleIgnore submoduleIgnore(git_repository* repo, const std::string& path);

// What git's status says of a submodule's own work tree (`path` relative to `repo`'s top level):
// whether it has changes to tracked files and untracked files, read as git reads it, by the status
// of the submodule's own repository. A submodule that is not checked out has neither. `unknown`
// says why it cannot be told (its repository cannot be read, or a file in it cannot be compared).
struct SubmoduleDirt {
    bool modified = false;
    bool untracked = false;
    std::optional<Unknown> unknown;
};
SubmoduleDirt submoduleDirt(git_repository* repo, const std::string& path, bool withUntracked, int depth);
