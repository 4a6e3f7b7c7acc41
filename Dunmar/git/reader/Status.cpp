#include "Status.h"

#include "Git2.h"
#include "IndexFile.h"
#include "Settings.h"
#include "Submodules.h"
#include "UntrackedFolders.h"

#include <algorithm>
#include <cstring>
#include <git2/sys/hashsig.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace {

// A tracked file that has to be read whole to tell whether it changed (its size is the same as the
// index says, its time is not) is compared only up to this size. git reads any size; the reader
// would spend its time limit, or with a conversion its memory, on one file.
constexpr off_t kMaxComparedBytes = off_t(256) << 20;

constexpr uint32_t kGitlink = 0160000;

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
    case GIT_DELTA_MODIFIED:
        return 'M';
    default:
        return 0; // unmodified, ignored, conflicted, unreadable
    }
}

// git's two letters for an unmerged path, from the stages it has: 1 the common ancestor, 2 ours,
// 3 theirs.
const char* conflictLetters(bool base, bool ours, bool theirs) {
    if (base && !ours && !theirs) return "DD";
    if (!base && ours && !theirs) return "AU";
    if (base && ours && !theirs) return "UD";
    if (!base && !ours && theirs) return "UA";
    if (base && !ours && theirs) return "DU";
    if (!base && ours && theirs) return "AA";
    return "UU";
}

// The mode git records for what is in the work tree at `path` (relative to `workdir`), as its
// status shows it; 0 when there is nothing. Anything that is not a link or a folder is recorded as
// a file: a FIFO or a device where a tracked file was is a changed file to git, not a deleted one.
uint32_t workTreeMode(const std::string& workdir, const std::string& path, uint32_t indexMode,
                      bool fileModes) {
    struct stat st;
    if (::lstat((workdir + path).c_str(), &st) != 0) return 0;
    if (S_ISLNK(st.st_mode)) return 0120000;
    if (S_ISDIR(st.st_mode)) return kGitlink;
    if (!fileModes && S_ISREG(st.st_mode) && (indexMode & 0170000) == 0100000) return indexMode;
    return (st.st_mode & S_IXUSR) ? 0100755 : 0100644;
}

bool isSpecialFile(const std::string& file) {
    struct stat st;
    return ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) &&
           !S_ISLNK(st.st_mode);
}

bool configFlag(git_repository* repo, const char* key, bool fallback) {
    const std::optional<std::string> value = configValue(repo, key);
    int on = 0;
    if (!value || git_config_parse_bool(&on, value->c_str()) != 0) return fallback;
    return on != 0;
}

bool sameTime(const git_index_time& t, const struct timespec& s) {
    return t.seconds == static_cast<int32_t>(s.tv_sec) && t.nanoseconds == static_cast<uint32_t>(s.tv_nsec);
}

// Tracked files that the library would read whole to compare and that are over the bound: each is
// marked unchanged ("assume unchanged") in the index as held in memory, so the library passes it by,
// and is said to be too large to compare instead. The index on disk is never written.
std::set<std::string> passLargeFiles(git_index* index, const std::string& workdir) {
    std::set<std::string> large;
    struct stat indexFile;
    const bool stamped = git_index_path(index) && ::stat(git_index_path(index), &indexFile) == 0;
    std::vector<git_index_entry> marked;
    for (size_t i = 0; i < git_index_entrycount(index); ++i) {
        const git_index_entry* e = git_index_get_byindex(index, i);
        // The index holds the size the file had (its low 32 bits), 0 until git has looked at it: a
        // file read whole has the same size now, so only a large size or none is worth a look.
        if (GIT_INDEX_ENTRY_STAGE(e) != 0 || (e->mode & 0170000) != 0100000 ||
            (e->flags & GIT_INDEX_ENTRY_VALID) || (e->flags_extended & GIT_INDEX_ENTRY_EXTENDED_FLAGS) ||
            (e->file_size != 0 && e->file_size <= kMaxComparedBytes))
            continue;
        struct stat st;
        if (::lstat((workdir + e->path).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_size <= kMaxComparedBytes)
            continue;
        if (e->file_size != 0 && e->file_size != static_cast<uint32_t>(st.st_size)) continue; // changed size
        const bool racy = !stamped || st.st_mtim.tv_sec >= indexFile.st_mtim.tv_sec;
        if (e->file_size != 0 && !racy && sameTime(e->mtime, st.st_mtim) && sameTime(e->ctime, st.st_ctim) &&
            e->ino == static_cast<uint32_t>(st.st_ino) && e->uid == st.st_uid && e->gid == st.st_gid)
            continue; // unchanged since git looked
        large.insert(e->path);
        marked.push_back(*e);
    }
    for (git_index_entry& e : marked) {
        const std::string path = e.path;
        e.path = path.c_str();
        e.flags |= GIT_INDEX_ENTRY_VALID;
        if (git_index_add(index, &e) != 0) {
            // Left as it is, the library reads it: slow, but not wrong.
            git_error_clear();
            large.erase(path);
        }
    }
    return large;
}

struct Unmerged {
    const git_index_entry* stages[3] = {};
};

bool unmergedPaths(git_index* index, std::map<std::string, Unmerged>& out, std::string& error) {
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
        out[any->path] = Unmerged{{base, ours, theirs}};
    }
    if (rc != GIT_ITEROVER) {
        error = git2::lastError();
        return false;
    }
    return true;
}

bool isIntentToAdd(const git_index_entry* e) {
    return e && (e->flags_extended & GIT_INDEX_ENTRY_INTENT_TO_ADD);
}

// The changes being built, by path.
struct Changes {
    std::map<std::string, StatusEntry> changed;
    std::set<std::string> untracked;
    std::map<std::string, UnknownEntry> unknown;

    // The entry of a tracked path, made from the index when it has none yet: the same in HEAD and
    // the index, until the staged changes say otherwise.
    StatusEntry& at(const std::string& path, const git_index_entry* indexed) {
        auto [it, made] = changed.try_emplace(path);
        if (made) {
            it->second.path = path;
            if (indexed) {
                it->second.modes[0] = it->second.modes[1] = it->second.modes[2] = indexed->mode;
                it->second.ids[0] = it->second.ids[1] = indexed->id;
            }
        }
        return it->second;
    }
};

bool stagedChanges(git_repository* repo, git_index* index, git_tree* head, const StatusSettings& settings,
                   const std::map<std::string, Unmerged>& unmerged, Changes& changes, std::string& error) {
    git_diff_options options = git2::diffOptions();
    options.flags = GIT_DIFF_INCLUDE_TYPECHANGE;
    options.ignore_submodules = GIT_SUBMODULE_IGNORE_DIRTY; // a submodule's new commit is a change
    git_diff* raw = nullptr;
    if (git_diff_tree_to_index(&raw, repo, head, index, &options) != 0) {
        error = git2::lastError();
        return false;
    }
    const git2::Diff staged(raw);
    if (settings.renames != Renames::off) {
        git_diff_find_options find = git2::diffFindOptions();
        find.flags = GIT_DIFF_FIND_RENAMES | (settings.renames == Renames::copies ? GIT_DIFF_FIND_COPIES : 0);
        find.rename_limit = settings.renameLimit;
        if (git_diff_find_similar(staged.get(), &find) != 0) {
            error = git2::lastError();
            return false;
        }
    }
    for (size_t i = 0; i < git_diff_num_deltas(staged.get()); ++i) {
        const git_diff_delta* d = git_diff_get_delta(staged.get(), i);
        const std::string path = d->new_file.path;
        const char x = letterOf(d->status);
        if (!x || unmerged.count(path) || unmerged.count(d->old_file.path)) continue;
        // A file added with "add -N" is in the index only as a promise: git calls it new in the work tree.
        if (isIntentToAdd(git_index_get_bypath(index, path.c_str(), 0))) continue;
        StatusEntry& e = changes.at(path, nullptr);
        e.x = x;
        e.modes[0] = x == 'A' ? 0 : d->old_file.mode;
        e.modes[1] = e.modes[2] = x == 'D' ? 0 : d->new_file.mode;
        e.ids[0] = x == 'A' ? git_oid{} : d->old_file.id;
        e.ids[1] = x == 'D' ? git_oid{} : d->new_file.id;
        if (x == 'R' || x == 'C') {
            e.kind = '2';
            e.scoreLetter = x;
            e.score = d->similarity;
            e.origPath = d->old_file.path;
        }
    }
    return true;
}

bool workTreeChanges(git_repository* repo, git_index* index, const StatusSettings& settings,
                     const StatusOptions& options, const std::map<std::string, Unmerged>& unmerged,
                     Changes& changes, std::string& error) {
    const std::string workdir = git_repository_workdir(repo);
    const bool fileModes = configFlag(repo, "core.fileMode", true);
    for (const std::string& path : passLargeFiles(index, workdir))
        changes.unknown[path] = {path, '.', Unknown::size};
    git_diff_options diffOptions = git2::diffOptions();
    // An untracked folder is looked into here (UntrackedFolders.h), not by the library, which stops
    // at a hundred folders deep.
    diffOptions.flags = GIT_DIFF_INCLUDE_TYPECHANGE | GIT_DIFF_ENABLE_FAST_UNTRACKED_DIRS;
    const bool untracked = options.untracked && settings.untracked != Untracked::no;
    if (untracked) diffOptions.flags |= GIT_DIFF_INCLUDE_UNTRACKED;
    // A submodule's own files are read below, as git reads them.
    diffOptions.ignore_submodules = GIT_SUBMODULE_IGNORE_DIRTY;
    git_diff* raw = nullptr;
    const int rc = git_diff_index_to_workdir(&raw, repo, index, &diffOptions);
    const std::map<std::string, Unknown> unconverted = takeUnconverted(repo);
    if (rc != 0) {
        error = git2::lastError();
        return false;
    }
    const git2::Diff diff(raw);
    std::set<std::string> newCommits;
    for (size_t i = 0; i < git_diff_num_deltas(diff.get()); ++i) {
        const git_diff_delta* d = git_diff_get_delta(diff.get(), i);
        const std::string path = d->new_file.path;
        char y = letterOf(d->status);
        if (!y || unmerged.count(path)) continue;
        if (y == '?') {
            // A folder where the index has a file of that name is no new folder to git.
            if (!path.empty() && path.back() == '/' &&
                git_index_get_bypath(index, path.substr(0, path.size() - 1).c_str(), 0))
                continue;
            if (!path.empty() && path.back() == '/')
                listUntrackedFolder(repo, path, settings.untracked == Untracked::all, changes.untracked);
            else
                changes.untracked.insert(path);
            continue;
        }
        const git_index_entry* entry = git_index_get_bypath(index, path.c_str(), 0);
        // A sparse checkout leaves files out of the work tree on purpose.
        if (entry && (entry->flags_extended & GIT_INDEX_ENTRY_SKIP_WORKTREE)) continue;
        uint32_t mode = d->new_file.mode;
        if (y == 'D') {
            // The library passes over what is neither a file, a link nor a folder: git compares it
            // as a file, which differs.
            mode = 0;
            if (isSpecialFile(workdir + path)) {
                y = 'M';
                mode = workTreeMode(workdir, path, entry ? entry->mode : 0, fileModes);
            }
        }
        if (entry && (d->old_file.mode == kGitlink) && y == 'M') newCommits.insert(path);
        StatusEntry& e = changes.at(path, entry);
        if (isIntentToAdd(entry)) {
            e.modes[0] = e.modes[1] = 0;
            e.ids[0] = e.ids[1] = git_oid{};
            if (y != 'D') y = 'A';
        }
        e.y = y;
        e.modes[2] = mode;
    }
    // An intent-to-add file unchanged since is still new to git.
    for (size_t i = 0; i < git_index_entrycount(index); ++i) {
        const git_index_entry* entry = git_index_get_byindex(index, i);
        if (!isIntentToAdd(entry) || changes.changed.count(entry->path)) continue;
        StatusEntry& e = changes.at(entry->path, entry);
        e.modes[0] = e.modes[1] = 0;
        e.ids[0] = e.ids[1] = git_oid{};
        e.y = 'A';
    }
    // A file compared without the conversion git would run says nothing of what git would answer.
    for (const auto& [path, why] : unconverted) {
        const auto it = changes.changed.find(path);
        if (it != changes.changed.end() && it->second.y != 'M' && it->second.y != '.') continue;
        changes.unknown[path] = {path, '.', why};
    }
    // Submodules: their own files, as git reads them.
    for (size_t i = 0; i < git_index_entrycount(index); ++i) {
        const git_index_entry* entry = git_index_get_byindex(index, i);
        if (entry->mode != kGitlink || GIT_INDEX_ENTRY_STAGE(entry) != 0 ||
            (entry->flags_extended & GIT_INDEX_ENTRY_SKIP_WORKTREE))
            continue;
        const std::string path = entry->path;
        const SubmoduleIgnore ignore = submoduleIgnore(repo, path);
        const auto it = changes.changed.find(path);
        if (ignore == SubmoduleIgnore::all) {
            if (it != changes.changed.end() && it->second.y == 'M') it->second.y = '.';
            continue;
        }
        // Only a folder is looked into: what else stands there (a link to another repository, a
        // file) is a change of its own, which the library has told.
        struct stat st;
        const bool folder = ::lstat((workdir + path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        SubmoduleDirt dirt;
        if (ignore != SubmoduleIgnore::dirty && folder)
            dirt = submoduleDirt(repo, path, ignore == SubmoduleIgnore::none, options.depth);
        if (dirt.unknown) {
            changes.unknown[path] = {path, '.', *dirt.unknown};
            continue;
        }
        if (!dirt.modified && !dirt.untracked && !newCommits.count(path)) continue;
        StatusEntry& e = changes.at(path, entry);
        e.y = 'M';
        e.sub[1] = newCommits.count(path) ? 'C' : '.';
        e.sub[2] = dirt.modified ? 'M' : '.';
        e.sub[3] = dirt.untracked ? 'U' : '.';
    }
    return true;
}

// The likeness of a work-tree file to a stored version, in percent as git's renames count it: 100
// for the same content, else as the library's signatures compare them; -1 when it cannot be told.
int likeness(git_repository* repo, const std::string& file, const git_oid& stored) {
    git_oid id;
    if (git_odb_hashfile(&id, file.c_str(), GIT_OBJECT_BLOB) != 0) return -1;
    if (git_oid_equal(&id, &stored)) return 100;
    git_blob* raw = nullptr;
    if (git_blob_lookup(&raw, repo, &stored) != 0) return -1;
    const git2::Owned<git_blob, git_blob_free> blob(raw);
    if (git_blob_rawsize(blob.get()) > kMaxComparedBytes) return -1;
    const auto options =
        static_cast<git_hashsig_option_t>(GIT_HASHSIG_NORMAL | GIT_HASHSIG_ALLOW_SMALL_FILES);
    git_hashsig *a = nullptr, *b = nullptr;
    int score = -1;
    if (git_hashsig_create_fromfile(&a, file.c_str(), options) == 0 &&
        git_hashsig_create(&b, static_cast<const char*>(git_blob_rawcontent(blob.get())),
                           static_cast<size_t>(git_blob_rawsize(blob.get())), options) == 0)
        score = git_hashsig_compare(a, b);
    git_hashsig_free(a);
    git_hashsig_free(b);
    return score;
}

// git's status pairs a file deleted from the work tree with one only promised to the index ("add
// -N") that holds much the same content: a rename in the work tree, old → new.
void workTreeRenames(git_repository* repo, const StatusSettings& settings, Changes& changes) {
    if (settings.renames == Renames::off) return;
    std::vector<std::string> gone, added;
    for (const auto& [path, e] : changes.changed) {
        if (e.kind != '1' || e.x != '.') continue;
        if (e.y == 'D') gone.push_back(path);
        if (e.y == 'A' && e.modes[2] != 0) added.push_back(path);
    }
    if (gone.empty() || added.empty() ||
        gone.size() * added.size() > size_t(settings.renameLimit) * settings.renameLimit)
        return;
    const std::string workdir = git_repository_workdir(repo);
    std::vector<std::tuple<int, std::string, std::string>> pairs; // likeness, old, new
    for (const std::string& old : gone)
        for (const std::string& now : added) {
            struct stat st;
            if (::lstat((workdir + now).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                st.st_size > kMaxComparedBytes)
                continue;
            const int score = likeness(repo, workdir + now, changes.changed[old].ids[1]);
            if (score >= 50) pairs.emplace_back(score, old, now);
        }
    git_error_clear();
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
    for (const auto& [score, old, now] : pairs) {
        const auto from = changes.changed.find(old);
        const auto to = changes.changed.find(now);
        if (from == changes.changed.end() || to == changes.changed.end()) continue;
        StatusEntry renamed = from->second;
        renamed.kind = '2';
        renamed.y = 'R';
        renamed.scoreLetter = 'R';
        renamed.score = static_cast<unsigned>(score);
        renamed.path = now;
        renamed.origPath = old;
        renamed.modes[2] = to->second.modes[2];
        changes.changed.erase(from);
        changes.changed[now] = renamed;
    }
}

} // namespace

std::optional<StatusList> readStatus(git_repository* repo, std::string& error, const StatusOptions& options) {
    if (!noteUnconverted()) {
        error = git2::lastError();
        return std::nullopt;
    }
    const StatusSettings settings = statusSettings(repo);
    const git2::Index index(repositoryIndex(repo, error));
    if (!index) return std::nullopt;

    git2::Tree head;
    if (!git_repository_head_unborn(repo)) {
        git_object* tree = nullptr;
        if (git_revparse_single(&tree, repo, "HEAD^{tree}") != 0) {
            error = git2::lastError();
            return std::nullopt;
        }
        head.reset(reinterpret_cast<git_tree*>(tree));
    }

    std::map<std::string, Unmerged> unmerged;
    if (!unmergedPaths(index.get(), unmerged, error)) return std::nullopt;
    Changes changes;
    if (!stagedChanges(repo, index.get(), head.get(), settings, unmerged, changes, error) ||
        !workTreeChanges(repo, index.get(), settings, options, unmerged, changes, error))
        return std::nullopt;
    workTreeRenames(repo, settings, changes);

    const std::string workdir = git_repository_workdir(repo);
    const bool fileModes = configFlag(repo, "core.fileMode", true);
    for (const auto& [path, u] : unmerged) {
        StatusEntry& e = changes.changed[path];
        e = StatusEntry{};
        e.kind = 'u';
        e.path = path;
        const char* letters = conflictLetters(u.stages[0], u.stages[1], u.stages[2]);
        e.x = letters[0];
        e.y = letters[1];
        uint32_t indexMode = 0;
        for (int s = 0; s < 3; ++s)
            if (u.stages[s]) {
                e.modes[s] = u.stages[s]->mode;
                e.ids[s] = u.stages[s]->id;
                indexMode = u.stages[s]->mode;
            }
        e.modes[3] = workTreeMode(workdir, path, indexMode, fileModes);
    }

    StatusList list;
    for (auto& [path, u] : changes.unknown) {
        const auto it = changes.changed.find(path);
        if (it != changes.changed.end()) {
            u.x = it->second.x;
            changes.changed.erase(it);
        }
        list.unknown.push_back(u);
    }
    for (auto& [path, e] : changes.changed) {
        if (e.x == '.' && e.y == '.') continue;
        if (e.kind != 'u') {
            const bool submodule = e.modes[0] == kGitlink || e.modes[1] == kGitlink || e.modes[2] == kGitlink;
            if (submodule) e.sub[0] = 'S';
        }
        list.entries.push_back(std::move(e));
    }
    for (const std::string& path : changes.untracked) {
        StatusEntry e;
        e.kind = '?';
        e.path = path;
        list.entries.push_back(std::move(e));
    }
    return list;
}

namespace {

void octalMode(std::string& out, uint32_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%06o", mode);
    out += text;
}

void id(std::string& out, const git_oid& oid) {
    out += git_oid_tostr_s(&oid);
}

} // namespace

std::string porcelainV2(const StatusList& list) {
    std::string out;
    for (const StatusEntry& e : list.entries) {
        if (e.kind == '?') {
            out += "? " + e.path;
            out += '\0';
            continue;
        }
        out += e.kind;
        out += ' ';
        out += e.x;
        out += e.y;
        out += ' ';
        out.append(e.sub, 4);
        const int modes = e.kind == 'u' ? 4 : 3;
        const int ids = e.kind == 'u' ? 3 : 2;
        for (int i = 0; i < modes; ++i) {
            out += ' ';
            octalMode(out, e.modes[i]);
        }
        for (int i = 0; i < ids; ++i) {
            out += ' ';
            id(out, e.ids[i]);
        }
        if (e.kind == '2') {
            out += ' ';
            out += e.scoreLetter;
            out += std::to_string(e.score);
        }
        out += ' ';
        out += e.path;
        out += '\0';
        if (e.kind == '2') {
            out += e.origPath;
            out += '\0';
        }
    }
    return out;
}
