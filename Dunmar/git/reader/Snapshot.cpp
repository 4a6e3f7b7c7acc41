#include "Snapshot.h"

#include "Git2.h"
#include "Settings.h"
#include "Status.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// An absolute path without symbolic links and without a trailing slash; as given when it cannot be
// resolved.
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    std::string out = ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool isInside(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder == "/" || path[folder.size()] == '/'));
}

std::string shortId(git_repository* repo, const git_oid* id) {
    git_object* raw = nullptr;
    if (git_object_lookup(&raw, repo, id, GIT_OBJECT_ANY) != 0) {
        char hex[GIT_OID_HEXSZ + 1];
        git_oid_tostr(hex, 8, id);
        return hex;
    }
    const git2::Object object(raw);
    git2::Buf abbreviated;
    if (git_object_short_id(&abbreviated.buf, object.get()) != 0) {
        char hex[GIT_OID_HEXSZ + 1];
        git_oid_tostr(hex, 8, id);
        return hex;
    }
    return abbreviated.str();
}

const char* operationName(int state) {
    switch (state) {
    case GIT_REPOSITORY_STATE_MERGE:
        return "merge";
    case GIT_REPOSITORY_STATE_REVERT:
    case GIT_REPOSITORY_STATE_REVERT_SEQUENCE:
        return "revert";
    case GIT_REPOSITORY_STATE_CHERRYPICK:
    case GIT_REPOSITORY_STATE_CHERRYPICK_SEQUENCE:
        return "cherry-pick";
    case GIT_REPOSITORY_STATE_BISECT:
        return "bisect";
    case GIT_REPOSITORY_STATE_REBASE:
    case GIT_REPOSITORY_STATE_REBASE_INTERACTIVE:
    case GIT_REPOSITORY_STATE_REBASE_MERGE:
    case GIT_REPOSITORY_STATE_APPLY_MAILBOX_OR_REBASE:
        return "rebase";
    case GIT_REPOSITORY_STATE_APPLY_MAILBOX:
        return "am";
    default:
        return nullptr;
    }
}

// Opens the repository that contains `cwd` as git finds it: upwards from the folder, never across
// a file system's edge, and never one owned by another user. Writes "state" unless it is a work
// tree (then the caller does, with the folders).
git_repository* open(readerrecords::Writer& out, const std::string& cwd, std::string& topLevel) {
    git_repository* raw = nullptr;
    const int rc = git_repository_open_ext(&raw, cwd.c_str(), 0, nullptr);
    if (rc == GIT_ENOTFOUND) {
        // The library says "not found" also for a repository it refused for its owner (with the
        // words of a configuration lookup). Found without that check, it is another user's.
        git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
        git_repository* unchecked = nullptr;
        const bool theirs = git_repository_open_ext(&unchecked, cwd.c_str(), 0, nullptr) == 0;
        git_repository_free(unchecked);
        git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 1);
        if (theirs)
            out.record("state", "unsafe", "");
        else
            out.record("state", "none", "");
        return nullptr;
    }
    if (rc == GIT_EOWNER) {
        out.record("state", "unsafe", git2::lastError());
        return nullptr;
    }
    if (rc != 0) {
        out.record("state", "unreadable", git2::lastError());
        return nullptr;
    }
    git2::Repository repo(raw);
    std::string error;
    if (!addWorktreeConfig(repo.get(), error)) {
        out.record("state", "unreadable", error);
        return nullptr;
    }
    if (git_repository_is_bare(repo.get())) {
        out.record("state", "bare", "");
        return nullptr;
    }
    const std::string here = realPath(cwd);
    const std::string gitDir = realPath(git_repository_path(repo.get()));
    const std::string commonDir = realPath(git_repository_commondir(repo.get()));
    if (isInside(here, gitDir) || isInside(here, commonDir)) {
        out.record("state", "gitdir", "");
        return nullptr;
    }
    topLevel = realPath(git_repository_workdir(repo.get()));
    if (!isInside(here, topLevel)) {
        out.record("state", "noworktree", "");
        return nullptr;
    }
    out.record("state", "work", "");
    out.record("folders", topLevel, gitDir, commonDir);
    return repo.release();
}

void writeHead(readerrecords::Writer& out, git_repository* repo) {
    git_reference* raw = nullptr;
    if (git_reference_lookup(&raw, repo, "HEAD") != 0) return;
    const git2::Reference head(raw);
    std::string branch;
    if (git_reference_type(head.get()) == GIT_REFERENCE_SYMBOLIC) {
        const char* target = git_reference_symbolic_target(head.get());
        if (std::strncmp(target, "refs/heads/", 11) == 0) branch = target + 11;
    }
    git_oid id;
    const bool born = git_reference_name_to_id(&id, repo, "HEAD") == 0;
    if (!born) {
        out.record("head", "unborn", branch, "");
        return;
    }
    const std::string abbreviated = shortId(repo, &id);
    if (branch.empty()) {
        out.record("head", "detached", "", abbreviated);
        return;
    }
    out.record("head", "branch", branch, abbreviated);

    const std::string section = "branch." + branch;
    const std::optional<std::string> remote = configValue(repo, (section + ".remote").c_str());
    const std::optional<std::string> merge = configValue(repo, (section + ".merge").c_str());
    if (!remote || !merge) return;
    out.record("upstream", *remote, *merge);
    git2::Buf upstreamName;
    if (git_branch_upstream_name(&upstreamName.buf, repo, ("refs/heads/" + branch).c_str()) != 0) return;
    git_oid upstream;
    if (git_reference_name_to_id(&upstream, repo, upstreamName.str().c_str()) != 0) return;
    size_t ahead = 0, behind = 0;
    if (git_graph_ahead_behind(&ahead, &behind, repo, &id, &upstream) != 0) return;
    out.record("counts", std::to_string(ahead), std::to_string(behind));
}

void writeRemotes(readerrecords::Writer& out, git_repository* repo) {
    git_config* raw = nullptr;
    if (git_repository_config(&raw, repo) != 0) return;
    const git2::Config config(raw);
    git_config_iterator* rawIt = nullptr;
    if (git_config_iterator_glob_new(&rawIt, config.get(), "^remote\\..*\\.url$") != 0) return;
    const git2::ConfigIterator it(rawIt);
    git_config_entry* entry = nullptr;
    std::vector<std::string> seen;
    while (git_config_next(&entry, it.get()) == 0) {
        const std::string key = entry->name;
        const std::string name = key.substr(7, key.size() - 7 - 4);
        bool known = false;
        for (const std::string& s : seen) known = known || s == name;
        if (known) continue;
        seen.push_back(name);
        // As git names it: "url.<base>.insteadOf" applied.
        std::string url = entry->value ? entry->value : "";
        git_remote* remote = nullptr;
        if (git_remote_lookup(&remote, repo, name.c_str()) == 0) {
            if (const char* rewritten = git_remote_url(remote)) url = rewritten;
            git_remote_free(remote);
        }
        out.record("remote", name, url);
    }
    bool promisor = configValue(repo, "extensions.partialClone").has_value();
    for (const std::string& name : seen) {
        const std::optional<std::string> value = configValue(repo, ("remote." + name + ".promisor").c_str());
        int on = 0;
        promisor = promisor || (value && git_config_parse_bool(&on, value->c_str()) == 0 && on);
    }
    if (promisor) out.record("promisor");
}

void writeLastCommit(readerrecords::Writer& out, git_repository* repo) {
    git_oid id;
    if (git_reference_name_to_id(&id, repo, "HEAD") != 0) return;
    git_commit* raw = nullptr;
    if (git_commit_lookup(&raw, repo, &id) != 0) return;
    const git2::Commit commit(raw);
    const char* summary = git_commit_summary(commit.get());
    out.record("commit", shortId(repo, &id) + " " + (summary ? summary : ""));
}

} // namespace

git_repository* openWorkTree(readerrecords::Writer& out, const std::string& cwd) {
    std::string topLevel;
    return open(out, cwd, topLevel);
}

void writeSnapshot(readerrecords::Writer& out, const std::string& cwd, bool withStatus) {
    std::string topLevel;
    const git2::Repository repo(open(out, cwd, topLevel));
    if (!repo) return;
    writeHead(out, repo.get());
    if (const char* operation = operationName(git_repository_state(repo.get())))
        out.record("operation", operation);
    writeRemotes(out, repo.get());
    writeLastCommit(out, repo.get());
    if (!withStatus) return;
    std::string error;
    if (const std::optional<std::string> status = porcelainStatus(repo.get(), error))
        out.record("status", *status);
    else
        out.record("statusError", error);
}
