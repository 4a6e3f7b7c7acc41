#include "Status.h"

#include "Git2.h"
#include "Settings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

struct Change {
    char x = ' ';
    char y = ' ';
    std::string source; // the old path of a rename or copy
};

char letterOf(git_delta_t status) {
    switch (status) {
    case GIT_DELTA_ADDED:
        return 'A';
    case GIT_DELTA_DELETED:
        return 'D';
    case GIT_DELTA_RENAMED:
        return 'R';
    case GIT_DELTA_COPIED:
        return 'C';
    case GIT_DELTA_TYPECHANGE:
        return 'T';
    case GIT_DELTA_UNTRACKED:
        return '?';
    case GIT_DELTA_UNMODIFIED:
    case GIT_DELTA_IGNORED:
    case GIT_DELTA_CONFLICTED:
        return 0;
    default:
        return 'M'; // modified, and a file that could not be read
    }
}

// git's two letters for an unmerged path, from the stages it has: 1 the common ancestor, 2 ours,
// 3 theirs.
std::string conflictLetters(bool base, bool ours, bool theirs) {
    if (base && !ours && !theirs) return "DD";
    if (!base && ours && !theirs) return "AU";
    if (base && ours && !theirs) return "UD";
    if (!base && !ours && theirs) return "UA";
    if (base && !ours && theirs) return "DU";
    if (!base && ours && theirs) return "AA";
    return "UU";
}

bool conflicts(git_index* index, std::map<std::string, std::string>& out, std::string& error) {
    if (!git_index_has_conflicts(index)) return true;
    git_index_conflict_iterator* raw = nullptr;
    if (git_index_conflict_iterator_new(&raw, index) != 0) {
        error = git2::lastError();
        return false;
    }
    const git2::ConflictIterator it(raw);
    const git_index_entry *base = nullptr, *ours = nullptr, *theirs = nullptr;
    int rc = 0;
    while ((rc = git_index_conflict_next(&base, &ours, &theirs, it.get())) == 0) {
        const git_index_entry* any = base ? base : ours ? ours : theirs;
        out[any->path] = conflictLetters(base, ours, theirs);
    }
    if (rc != GIT_ITEROVER) {
        error = git2::lastError();
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> porcelainStatus(git_repository* repo, std::string& error) {
    const StatusSettings settings = statusSettings(repo);
    git_index* rawIndex = nullptr;
    if (git_repository_index(&rawIndex, repo) != 0) {
        error = git2::lastError();
        return std::nullopt;
    }
    const git2::Index index(rawIndex);

    git2::Tree head;
    if (!git_repository_head_unborn(repo)) {
        git_object* tree = nullptr;
        if (git_revparse_single(&tree, repo, "HEAD^{tree}") != 0) {
            error = git2::lastError();
            return std::nullopt;
        }
        head.reset(reinterpret_cast<git_tree*>(tree));
    }

    std::map<std::string, std::string> unmerged;
    if (!conflicts(index.get(), unmerged, error)) return std::nullopt;

    std::map<std::string, Change> changes;
    std::set<std::string> untracked;

    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    options.flags = GIT_DIFF_INCLUDE_TYPECHANGE;
    options.ignore_submodules = GIT_SUBMODULE_IGNORE_DIRTY;
    git_diff* raw = nullptr;
    if (git_diff_tree_to_index(&raw, repo, head.get(), index.get(), &options) != 0) {
        error = git2::lastError();
        return std::nullopt;
    }
    const git2::Diff staged(raw);
    if (settings.renames != Renames::off) {
        git_diff_find_options find = GIT_DIFF_FIND_OPTIONS_INIT;
        find.flags = GIT_DIFF_FIND_RENAMES | (settings.renames == Renames::copies ? GIT_DIFF_FIND_COPIES : 0);
        find.rename_limit = settings.renameLimit;
        if (git_diff_find_similar(staged.get(), &find) != 0) {
            error = git2::lastError();
            return std::nullopt;
        }
    }
    for (size_t i = 0; i < git_diff_num_deltas(staged.get()); ++i) {
        const git_diff_delta* d = git_diff_get_delta(staged.get(), i);
        const std::string path = d->new_file.path;
        const char x = letterOf(d->status);
        if (!x || unmerged.count(path) || unmerged.count(d->old_file.path)) continue;
        // A file added with "add -N" is in the index only as a promise: git calls it new in the work tree.
        const git_index_entry* entry = git_index_get_bypath(index.get(), path.c_str(), 0);
        if (entry && (entry->flags_extended & GIT_INDEX_ENTRY_INTENT_TO_ADD)) continue;
        Change& c = changes[path];
        c.x = x;
        if (x == 'R' || x == 'C') c.source = d->old_file.path;
    }

    options.flags = GIT_DIFF_INCLUDE_TYPECHANGE;
    if (settings.untracked != Untracked::no) options.flags |= GIT_DIFF_INCLUDE_UNTRACKED;
    if (settings.untracked == Untracked::all) options.flags |= GIT_DIFF_RECURSE_UNTRACKED_DIRS;
    if (git_diff_index_to_workdir(&raw, repo, index.get(), &options) != 0) {
        error = git2::lastError();
        return std::nullopt;
    }
    const git2::Diff unstaged(raw);
    for (size_t i = 0; i < git_diff_num_deltas(unstaged.get()); ++i) {
        const git_diff_delta* d = git_diff_get_delta(unstaged.get(), i);
        const std::string path = d->new_file.path;
        char y = letterOf(d->status);
        if (!y || unmerged.count(path)) continue;
        if (y == '?') {
            untracked.insert(path);
            continue;
        }
        const git_index_entry* entry = git_index_get_bypath(index.get(), path.c_str(), 0);
        // A sparse checkout leaves files out of the work tree on purpose.
        if (entry && (entry->flags_extended & GIT_INDEX_ENTRY_SKIP_WORKTREE)) continue;
        if (entry && (entry->flags_extended & GIT_INDEX_ENTRY_INTENT_TO_ADD) && y != 'D') y = 'A';
        changes[path].y = y;
    }
    // An intent-to-add file unchanged since is still new to git.
    for (size_t i = 0; i < git_index_entrycount(index.get()); ++i) {
        const git_index_entry* entry = git_index_get_byindex(index.get(), i);
        if (!(entry->flags_extended & GIT_INDEX_ENTRY_INTENT_TO_ADD)) continue;
        Change& c = changes[entry->path];
        if (c.y == ' ') c.y = 'A';
    }
    for (const auto& [path, letters] : unmerged) {
        Change& c = changes[path];
        c.x = letters[0];
        c.y = letters[1];
    }

    std::string out;
    for (const auto& [path, c] : changes) {
        out += c.x;
        out += c.y;
        out += ' ';
        out += path;
        out += '\0';
        if (!c.source.empty()) {
            out += c.source;
            out += '\0';
        }
    }
    for (const std::string& path : untracked) {
        out += "?? ";
        out += path;
        out += '\0';
    }
    return out;
}
