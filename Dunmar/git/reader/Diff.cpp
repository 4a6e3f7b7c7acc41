#include "Diff.h"

#include "Git2.h"
#include "IndexFile.h"
#include "Settings.h"
#include "Unconverted.h"

#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace {

// A file or version larger than this is not compared: the library would hold both sides and their
// lines in memory, and the panel shows the first lines of a change only.
constexpr int64_t kMaxComparedBytes = int64_t(64) << 20;

int appendLine(const git_diff_delta*, const git_diff_hunk*, const git_diff_line* line, void* payload) {
    auto* text = static_cast<std::string*>(payload);
    if (text->size() >= kMaxDiffBytes) return 0;
    if (line->origin == GIT_DIFF_LINE_CONTEXT || line->origin == GIT_DIFF_LINE_ADDITION ||
        line->origin == GIT_DIFF_LINE_DELETION)
        *text += line->origin;
    text->append(line->content, line->content_len);
    if (text->size() > kMaxDiffBytes) text->resize(kMaxDiffBytes);
    return 0;
}

// The size of a stored version, without reading it; 0 for none (an added or deleted side).
int64_t storedSize(git_repository* repo, const git_oid& id) {
    if (git_oid_is_zero(&id)) return 0;
    git_odb* raw = nullptr;
    if (git_repository_odb(&raw, repo) != 0) return 0;
    const git2::Owned<git_odb, git_odb_free> odb(raw);
    size_t size = 0;
    git_object_t type;
    if (git_odb_read_header(&size, &type, odb.get(), &id) != 0) {
        git_error_clear();
        return 0;
    }
    return static_cast<int64_t>(size);
}

// An unmerged file has no one version in the index to compare with: its work-tree file, conflict
// markers and all, is shown against our side (nothing when we deleted it), as "git diff --ours".
bool conflictPatch(git_repository* repo, const git_index_entry* ours, const std::string& path,
                   std::string& text) {
    const std::string file = std::string(git_repository_workdir(repo)) + path;
    std::string contents;
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        char chunk[65536];
        size_t n = 0;
        while (contents.size() < kMaxDiffBytes && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            contents.append(chunk, n);
        std::fclose(f);
    }
    git2::Owned<git_blob, git_blob_free> blob;
    if (ours) {
        git_blob* raw = nullptr;
        if (git_blob_lookup(&raw, repo, &ours->id) != 0) return false;
        blob.reset(raw);
    }
    git_patch* raw = nullptr;
    if (git_patch_from_blob_and_buffer(&raw, blob.get(), path.c_str(), contents.data(), contents.size(),
                                       path.c_str(), nullptr) != 0)
        return false;
    const git2::Owned<git_patch, git_patch_free> patch(raw);
    return git_patch_print(patch.get(), appendLine, &text) == 0;
}

// One delta of `diff` as a patch; "" when it has none.
bool patchOf(git_diff* diff, size_t delta, std::string& text) {
    git_patch* raw = nullptr;
    if (git_patch_from_diff(&raw, diff, delta) != 0) return false;
    const git2::Owned<git_patch, git_patch_free> patch(raw);
    return !patch || git_patch_print(patch.get(), appendLine, &text) == 0;
}

// The staged half: HEAD against the index, with renames found as git's status finds them, so that
// a renamed file shows what became of the file it was.
bool stagedHalf(readerrecords::Writer& out, git_repository* repo, git_tree* head, git_index* index,
                const std::string& path) {
    git_diff_options options = git2::diffOptions();
    options.flags = GIT_DIFF_INCLUDE_TYPECHANGE;
    options.ignore_submodules = GIT_SUBMODULE_IGNORE_DIRTY;
    git_diff* raw = nullptr;
    if (git_diff_tree_to_index(&raw, repo, head, index, &options) != 0) return false;
    const git2::Diff diff(raw);
    const StatusSettings settings = statusSettings(repo);
    if (settings.renames != Renames::off) {
        git_diff_find_options find = git2::diffFindOptions();
        find.flags = GIT_DIFF_FIND_RENAMES | (settings.renames == Renames::copies ? GIT_DIFF_FIND_COPIES : 0);
        find.rename_limit = settings.renameLimit;
        if (git_diff_find_similar(diff.get(), &find) != 0) return false;
    }
    std::string text;
    for (size_t i = 0; i < git_diff_num_deltas(diff.get()); ++i) {
        const git_diff_delta* d = git_diff_get_delta(diff.get(), i);
        if (path != d->new_file.path) continue;
        if (storedSize(repo, d->old_file.id) > kMaxComparedBytes ||
            storedSize(repo, d->new_file.id) > kMaxComparedBytes) {
            out.record("stagedUnknown", unknownWord(Unknown::size));
            return true;
        }
        if (!patchOf(diff.get(), i, text)) return false;
        break;
    }
    out.record("staged", text);
    return true;
}

// The half not staged: the index against the work tree. What the library cannot compare as git
// would is said instead of shown: a file over the bound, one git would convert first (its diff
// would show the unconverted content), and what is not a file at all (a FIFO or a device, which
// the library takes for a deleted file).
bool unstagedHalf(readerrecords::Writer& out, git_repository* repo, git_index* index,
                  const std::string& path) {
    const git_index_entry* entry = git_index_get_bypath(index, path.c_str(), 0);
    struct stat st;
    const bool present = ::lstat((std::string(git_repository_workdir(repo)) + path).c_str(), &st) == 0;
    if (entry && present && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
        out.record("unstagedUnknown", "special");
        return true;
    }
    if ((present && S_ISREG(st.st_mode) && st.st_size > kMaxComparedBytes) ||
        (entry && storedSize(repo, entry->id) > kMaxComparedBytes)) {
        out.record("unstagedUnknown", unknownWord(Unknown::size));
        return true;
    }
    char* paths[] = {const_cast<char*>(path.c_str())};
    git_diff_options options = git2::diffOptions();
    // The path names that file alone, whatever characters of a pattern it holds.
    options.flags = GIT_DIFF_DISABLE_PATHSPEC_MATCH | GIT_DIFF_INCLUDE_TYPECHANGE;
    options.ignore_submodules = GIT_SUBMODULE_IGNORE_DIRTY;
    options.pathspec = {paths, 1};
    git_diff* raw = nullptr;
    if (git_diff_index_to_workdir(&raw, repo, index, &options) != 0) return false;
    const git2::Diff diff(raw);
    std::string text;
    for (size_t i = 0; i < git_diff_num_deltas(diff.get()); ++i)
        if (!patchOf(diff.get(), i, text)) return false;
    const std::map<std::string, Unknown> unconverted = takeUnconverted(repo);
    if (const auto it = unconverted.find(path); it != unconverted.end()) {
        out.record("unstagedUnknown", unknownWord(it->second));
        return true;
    }
    out.record("unstaged", text);
    return true;
}

} // namespace

void writeFileDiff(readerrecords::Writer& out, git_repository* repo, const std::string& path) {
    if (path.empty()) {
        out.record("diffError", "no path");
        return;
    }
    std::string error;
    const git2::Index index(noteUnconverted() ? repositoryIndex(repo, error) : nullptr);
    if (!index) {
        out.record("diffError", error.empty() ? git2::lastError() : error);
        return;
    }
    git2::Tree head;
    if (!git_repository_head_unborn(repo)) {
        git_object* tree = nullptr;
        if (git_revparse_single(&tree, repo, "HEAD^{tree}") != 0) {
            out.record("diffError", git2::lastError());
            return;
        }
        head.reset(reinterpret_cast<git_tree*>(tree));
    }
    const git_index_entry *base = nullptr, *ours = nullptr, *theirs = nullptr;
    if (git_index_conflict_get(&base, &ours, &theirs, index.get(), path.c_str()) == 0) {
        std::string text;
        if (!conflictPatch(repo, ours, path, text)) {
            out.record("diffError", git2::lastError());
            return;
        }
        out.record("staged", "");
        out.record("unstaged", text);
        return;
    }
    git_error_clear();
    if (!stagedHalf(out, repo, head.get(), index.get(), path) || !unstagedHalf(out, repo, index.get(), path))
        out.record("diffError", git2::lastError());
}
