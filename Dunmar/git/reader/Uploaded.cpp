/*
 * Reads the commit HEAD names, checks that its object can be read, then lists the remote-tracking
 * branches sorted by short name and records the first whose tip is that commit or descends from
 * it. `headCommit` is written before the branches are read, so an `uploadedError` from the branch
 * scan comes after it. Any failure ends the stream at that point with one `uploadedError` record.
 */
#include "Uploaded.h"

#include "Git2.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using ReferenceIterator = git2::Owned<git_reference_iterator, git_reference_iterator_free>;

// The remote-tracking branches, by name, with the commit each names. "<remote>/HEAD" only points at
// another of them and is left out.
bool remoteBranches(git_repository* repo, std::vector<std::pair<std::string, git_oid>>& branches) {
    git_reference_iterator* rawIt = nullptr;
    // A failure here returns false, and the caller records the library's last error.
    if (git_reference_iterator_new(&rawIt, repo) != 0) return false;
    const ReferenceIterator it(rawIt);
    git_reference* raw = nullptr;
    int rc = 0;
    // The loop ends when `git_reference_next` returns nonzero. Only `GIT_ITEROVER` means the list
    // is done; any other code is an error, caught after the loop. Each reference is wrapped at
    // once, so it is freed even on `continue`.
    while ((rc = git_reference_next(&raw, it.get())) == 0) {
        const git2::Reference ref(raw);
        // 13 is the length of "refs/remotes/". The prefix test keeps local branches and tags out.
        if (std::strncmp(git_reference_name(ref.get()), "refs/remotes/", 13) != 0) continue;
        if (git_reference_type(ref.get()) != GIT_REFERENCE_DIRECT) continue;
        // The shorthand drops the "refs/remotes/" prefix, so "refs/remotes/origin/main" is kept as
        // "origin/main".
        branches.emplace_back(git_reference_shorthand(ref.get()), *git_reference_target(ref.get()));
    }
    if (rc != GIT_ITEROVER) return false;
    // The iterator's order is not by name. Sorting makes "first by name" in the result hold.
    std::sort(branches.begin(), branches.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
}

} // namespace

void writeUploaded(readerrecords::Writer& out, git_repository* repo) {
    git_oid head;
    // An unborn or unreadable HEAD writes nothing at all.
    if (git_reference_name_to_id(&head, repo, "HEAD") != 0) return;
    git_commit* rawCommit = nullptr;
    // The commit is looked up only to prove its object is present, then freed at once.
    if (git_commit_lookup(&rawCommit, repo, &head) != 0) {
        out.record("uploadedError", git2::lastError());
        return;
    }
    git_commit_free(rawCommit);
    out.record("headCommit", git_oid_tostr_s(&head));
    std::vector<std::pair<std::string, git_oid>> branches;
    if (!remoteBranches(repo, branches)) {
        out.record("uploadedError", git2::lastError());
        return;
    }
    for (const auto& [name, tip] : branches) {
        // Equality is tested first, so a tip that is HEAD itself counts as holding it without a
        // graph walk. Otherwise the call gives 1, 0, or a negative error.
        const int holds = git_oid_equal(&tip, &head) ? 1 : git_graph_descendant_of(repo, &tip, &head);
        if (holds < 0) {
            out.record("uploadedError", git2::lastError());
            return;
        }
        // The first holding branch ends the scan. When none holds HEAD, no record follows
        // `headCommit`.
        if (holds == 1) {
            out.record("uploadedTo", name);
            return;
        }
    }
}
