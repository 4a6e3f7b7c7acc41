#pragma once

#include <git2.h>
#include <optional>
#include <string>

// What the repository's configuration says about how its status is listed, as git reads it.
enum class Untracked { no, normal, all };
enum class Renames { off, renames, copies };
struct StatusSettings {
    Untracked untracked = Untracked::normal;
    Renames renames = Renames::renames;
    unsigned renameLimit = 1000;
};
StatusSettings statusSettings(git_repository* repo);

// A value of the repository's configuration (all of its files, in git's order); nothing when unset.
std::optional<std::string> configValue(git_repository* repo, const char* key);

// git reads "config.worktree" of the work tree's own folder after the repository's configuration
// when "extensions.worktreeConfig" is set; the library does not, so it is added here, before any
// setting is looked up. False when it is there but cannot be read.
bool addWorktreeConfig(git_repository* repo, std::string& error);
