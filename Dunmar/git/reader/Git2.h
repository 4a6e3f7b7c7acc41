#pragma once

#include <git2.h>
#include <memory>
#include <string>

// Owners for the library's objects, and its last error in words.
namespace git2 {

template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)> using Owned = std::unique_ptr<T, Deleter<T, Free>>;

using Repository = Owned<git_repository, git_repository_free>;
using Config = Owned<git_config, git_config_free>;
using Index = Owned<git_index, git_index_free>;
using Reference = Owned<git_reference, git_reference_free>;
using Object = Owned<git_object, git_object_free>;
using Tree = Owned<git_tree, git_tree_free>;
using Commit = Owned<git_commit, git_commit_free>;
using Diff = Owned<git_diff, git_diff_free>;
using ConfigIterator = Owned<git_config_iterator, git_config_iterator_free>;
using ConflictIterator = Owned<git_index_conflict_iterator, git_index_conflict_iterator_free>;

// The library's default options, set up by the library itself: its initialiser macros leave fields
// out, which some compilers warn of.
inline git_diff_options diffOptions() {
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    return options;
}
inline git_diff_find_options diffFindOptions() {
    git_diff_find_options options;
    git_diff_find_options_init(&options, GIT_DIFF_FIND_OPTIONS_VERSION);
    return options;
}

struct Buf {
    git_buf buf = GIT_BUF_INIT;
    ~Buf() { git_buf_dispose(&buf); }
    std::string str() const { return buf.ptr ? std::string(buf.ptr, buf.size) : std::string(); }
};

// The library's message for the last failure, or `fallback` when it left none.
inline std::string lastError(const char* fallback = "the repository could not be read") {
    const git_error* e = git_error_last();
    return e && e->message ? std::string(e->message) : std::string(fallback);
}

} // namespace git2
