/*
 * Works out how much of a submodule git's status shows and what state its work tree is in.
 * `submoduleIgnore` takes the repository's own configured ignore value when it names a known
 * level, else the library's merged value, else diff.ignoreSubmodules, else none. `submoduleDirt`
 * opens the submodule's repository and reads its status with `readStatus` one level deeper, which
 * may call back here for submodules nested in it, down to `kMaxDepth`.
 */
#include "Submodules.h"

#include "Git2.h"
#include "Settings.h"
#include "Status.h"

#include <strings.h>

namespace {

// Submodules inside submodules are read to this depth; one deeper is said to be unknown.
constexpr int kMaxDepth = 16;

// Matched without regard to case; any other word gives nothing, so the caller falls back to the
// next setting.
std::optional<SubmoduleIgnore> ignoreNamed(const std::string& value) {
    if (::strcasecmp(value.c_str(), "none") == 0) return SubmoduleIgnore::none;
    if (::strcasecmp(value.c_str(), "untracked") == 0) return SubmoduleIgnore::untracked;
    if (::strcasecmp(value.c_str(), "dirty") == 0) return SubmoduleIgnore::dirty;
    if (::strcasecmp(value.c_str(), "all") == 0) return SubmoduleIgnore::all;
    return std::nullopt;
}

} // namespace

SubmoduleIgnore submoduleIgnore(git_repository* repo, const std::string& path) {
    git_submodule* raw = nullptr;
    if (git_submodule_lookup(&raw, repo, path.c_str()) == 0) {
        const git2::Owned<git_submodule, git_submodule_free> submodule(raw);
        // The library merges the repository's configuration over ".gitmodules"; unset reads "none".
        const std::string name = git_submodule_name(submodule.get());
        std::optional<std::string> configured = configValue(repo, ("submodule." + name + ".ignore").c_str());
        // Unset in the configuration: the library's value holds, and its "none" or any other value
        // falls through to diff.ignoreSubmodules.
        if (!configured) {
            switch (git_submodule_ignore(submodule.get())) {
            case GIT_SUBMODULE_IGNORE_UNTRACKED:
                return SubmoduleIgnore::untracked;
            case GIT_SUBMODULE_IGNORE_DIRTY:
                return SubmoduleIgnore::dirty;
            case GIT_SUBMODULE_IGNORE_ALL:
                return SubmoduleIgnore::all;
            default:
                break;
            }
        } else if (const std::optional<SubmoduleIgnore> ignore = ignoreNamed(*configured)) {
            return *ignore;
        }
    }
    // A failed lookup leaves a library error set, which must not linger into later calls.
    git_error_clear();
    if (const std::optional<std::string> all = configValue(repo, "diff.ignoreSubmodules"))
        if (const std::optional<SubmoduleIgnore> ignore = ignoreNamed(*all)) return *ignore;
    return SubmoduleIgnore::none;
}

SubmoduleDirt submoduleDirt(git_repository* repo, const std::string& path, bool withUntracked, int depth) {
    SubmoduleDirt dirt;
    const std::string folder = std::string(git_repository_workdir(repo)) + path;
    git_repository* raw = nullptr;
    // NO_SEARCH keeps a folder that is not a repository from opening the enclosing one.
    const int rc = git_repository_open_ext(&raw, folder.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr);
    if (rc == GIT_ENOTFOUND) {
        // Not checked out: git sees nothing in it.
        git_error_clear();
        return dirt;
    }
    const git2::Repository submodule(raw);
    std::string error;
    // Any open failure other than not-found, or nesting past the bound, is unreadable rather than
    // clean.
    if (rc != 0 || depth >= kMaxDepth || !addWorktreeConfig(submodule.get(), error)) {
        dirt.unknown = Unknown::unreadable;
        return dirt;
    }
    const std::optional<StatusList> status = readStatus(submodule.get(), error, {withUntracked, depth + 1});
    if (!status) {
        dirt.unknown = Unknown::unreadable;
        return dirt;
    }
    for (const StatusEntry& e : status->entries) {
        // As git reads its submodule's status: a submodule in it with untracked files only adds
        // untracked files; every other changed path is a change.
        if (e.kind == '?' || (e.sub[0] == 'S' && e.sub[3] == 'U'))
            dirt.untracked = true;
        else
            dirt.modified = true;
    }
    // A known change already marks it modified; only when there is none does the first unknown
    // path's reason stand for the whole.
    if (!dirt.modified && !status->unknown.empty()) dirt.unknown = status->unknown.front().why;
    return dirt;
}
