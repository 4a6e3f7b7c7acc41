#include "Diff.h"

#include "Git2.h"

#include <cstdio>

namespace {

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

bool patchOf(git_diff* diff, std::string& text) {
    return git_diff_print(diff, GIT_DIFF_FORMAT_PATCH, appendLine, &text) == 0;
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

} // namespace

void writeFileDiff(readerrecords::Writer& out, git_repository* repo, const std::string& path) {
    git_index* rawIndex = nullptr;
    if (git_repository_index(&rawIndex, repo) != 0) {
        out.record("diffError", git2::lastError());
        return;
    }
    const git2::Index index(rawIndex);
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
    char* paths[] = {const_cast<char*>(path.c_str())};
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    // The path names that file alone, whatever characters of a pattern it holds.
    options.flags = GIT_DIFF_DISABLE_PATHSPEC_MATCH | GIT_DIFF_INCLUDE_TYPECHANGE;
    options.ignore_submodules = GIT_SUBMODULE_IGNORE_DIRTY;
    options.pathspec = {paths, 1};

    git_diff* raw = nullptr;
    std::string staged, unstaged;
    if (git_diff_tree_to_index(&raw, repo, head.get(), index.get(), &options) != 0) {
        out.record("diffError", git2::lastError());
        return;
    }
    const git2::Diff cached(raw);
    if (!patchOf(cached.get(), staged)) {
        out.record("diffError", git2::lastError());
        return;
    }
    if (git_diff_index_to_workdir(&raw, repo, index.get(), &options) != 0) {
        out.record("diffError", git2::lastError());
        return;
    }
    const git2::Diff work(raw);
    if (!patchOf(work.get(), unstaged)) {
        out.record("diffError", git2::lastError());
        return;
    }
    out.record("staged", staged);
    out.record("unstaged", unstaged);
}
