#include "Snapshot.h"

#include "Git2.h"
#include "OwnFiles.h"
#include "Settings.h"
#include "Status.h"
#include "Unconverted.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Records held back until it is known that the repository could be read in full: a file of git's
// own that could not be read, found on the way, makes the whole answer that one instead.
class Pending {
public:
    template <typename... Fields> void record(std::string_view tag, const Fields&... fields) {
        records_.push_back({std::string(tag), std::string(fields)...});
    }
    void writeTo(readerrecords::Writer& out) const {
        for (const std::vector<std::string>& r : records_)
            for (const std::string& field : r) out.field(field);
    }

private:
    std::vector<std::vector<std::string>> records_;
};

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

// How a file of git's own that could not be read is named: from the work tree's top level when it
// is inside it, from its ".git" folder when it is in one, else in full.
std::string shownPath(const std::string& path, const std::string& topLevel) {
    if (!topLevel.empty() && isInside(path, topLevel) && path != topLevel)
        return path.substr(topLevel.size() + 1);
    const size_t dotGit = path.rfind("/.git/");
    if (dotGit != std::string::npos) return path.substr(dotGit + 1);
    if (path.size() >= 5 && path.compare(path.size() - 5, 5, "/.git") == 0) return ".git";
    return path;
}

// The folder cannot be shown because of `file`: said as such, with the file and why.
void writeRefused(readerrecords::Writer& out, const RefusedFile& file, const std::string& topLevel) {
    const std::string shown = shownPath(file.path, topLevel);
    out.record("state", "unreadable", shown + ": " + file.why);
    out.record("refused", shown, file.why);
}

// The repository that contains `cwd`, found as git finds it: upwards from the folder, never across a
// file system's edge, and never one owned by another user.
struct Opened {
    git2::Repository repo;
    std::string topLevel;
    std::string gitDir;
    std::string commonDir;
};

// Writes "state" unless the folder is in a work tree (then the caller does, once it has read it).
std::optional<Opened> open(readerrecords::Writer& out, const std::string& cwd) {
    // Each look starts afresh (a reader may be kept for many).
    forgetRefusedFiles();
    forgetUnconverted();
    // A ".git" whose HEAD cannot be read would be passed over by the library, as no repository.
    if (const std::optional<RefusedFile> refused = unreadableRepositoryAbove(cwd)) {
        writeRefused(out, *refused, {});
        return std::nullopt;
    }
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
        return std::nullopt;
    }
    if (rc == GIT_EOWNER) {
        out.record("state", "unsafe", git2::lastError());
        return std::nullopt;
    }
    std::string error = rc != 0 ? git2::lastError() : std::string();
    git2::Repository repo(raw);
    if (rc == 0 && !addWorktreeConfig(repo.get(), error)) repo.reset();
    if (!repo) {
        // What it could not read (a configuration that is a FIFO, ...) says more than its words.
        if (const RefusedFile* refused = firstRefused())
            writeRefused(out, *refused, {});
        else
            out.record("state", "unreadable", error);
        return std::nullopt;
    }
    if (git_repository_is_bare(repo.get())) {
        out.record("state", "bare", "");
        return std::nullopt;
    }
    const std::string here = realPath(cwd);
    Opened opened;
    opened.gitDir = realPath(git_repository_path(repo.get()));
    opened.commonDir = realPath(git_repository_commondir(repo.get()));
    opened.repo = std::move(repo);
    if (isInside(here, opened.gitDir) || isInside(here, opened.commonDir)) {
        out.record("state", "gitdir", "");
        return std::nullopt;
    }
    opened.topLevel = realPath(git_repository_workdir(opened.repo.get()));
    if (!isInside(here, opened.topLevel)) {
        out.record("state", "noworktree", "");
        return std::nullopt;
    }
    return opened;
}

// Whether the work-tree path `relative` is one `list` says itself (what stands where a file was,
// as a change of its own) or lies inside one it says (a submodule, an untracked folder).
bool saidInList(const std::string& relative, const StatusList& list) {
    const auto covers = [&](std::string said) {
        if (!said.empty() && said.back() == '/') said.pop_back();
        return !said.empty() && isInside(relative, said);
    };
    for (const StatusEntry& e : list.entries)
        if (covers(e.path) || covers(e.origPath)) return true;
    for (const UnknownEntry& u : list.unknown)
        if (covers(u.path)) return true;
    return false;
}

// A file the reader refused while reading the repository without which its answer could be wrong,
// if any. Every refusal counts but one that the list itself says: git's own files in its folders,
// those outside the work tree (a configuration, an excludes or attributes file, another object
// store), and in the work tree the files that say how to read it (".gitignore", ".gitattributes",
// ".gitmodules", an excludes file named in the configuration, wherever it is) and any other the list
// does not name. Without a list, every one counts.
const RefusedFile* refusedUnsaid(const Opened& opened, const StatusList* list) {
    for (const RefusedFile& file : refusedFiles()) {
        if (isInside(file.path, opened.gitDir) || isInside(file.path, opened.commonDir) ||
            !isInside(file.path, opened.topLevel) || file.path == opened.topLevel || !list)
            return &file;
        const std::string relative = file.path.substr(opened.topLevel.size() + 1);
        const size_t slash = relative.rfind('/');
        const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
        if (name == ".gitignore" || name == ".gitattributes" || name == ".gitmodules" ||
            !saidInList(relative, *list))
            return &file;
    }
    return nullptr;
}

// HEAD and its branch's upstream. False, with the library's words, when HEAD or what it names
// cannot be read: a branch that exists is never taken for one not born yet.
bool writeHead(Pending& out, git_repository* repo, std::string& error) {
    git_reference* raw = nullptr;
    if (git_reference_lookup(&raw, repo, "HEAD") != 0) {
        error = git2::lastError();
        return false;
    }
    const git2::Reference head(raw);
    std::string branch;
    if (git_reference_type(head.get()) == GIT_REFERENCE_SYMBOLIC) {
        const char* target = git_reference_symbolic_target(head.get());
        if (std::strncmp(target, "refs/heads/", 11) == 0) branch = target + 11;
    }
    git_oid id;
    const int rc = git_reference_name_to_id(&id, repo, "HEAD");
    if (rc == GIT_ENOTFOUND || rc == GIT_EUNBORNBRANCH) {
        git_error_clear();
        out.record("head", "unborn", branch, "");
        return true;
    }
    if (rc != 0) {
        error = git2::lastError();
        return false;
    }
    const std::string abbreviated = shortId(repo, &id);
    if (branch.empty()) {
        out.record("head", "detached", "", abbreviated);
        return true;
    }
    out.record("head", "branch", branch, abbreviated);

    const std::string section = "branch." + branch;
    const std::optional<std::string> remote = configValue(repo, (section + ".remote").c_str());
    const std::optional<std::string> merge = configValue(repo, (section + ".merge").c_str());
    if (!remote || !merge) return true;
    out.record("upstream", *remote, *merge);
    git2::Buf upstreamName;
    git_oid upstream;
    size_t ahead = 0, behind = 0;
    if (git_branch_upstream_name(&upstreamName.buf, repo, ("refs/heads/" + branch).c_str()) == 0 &&
        git_reference_name_to_id(&upstream, repo, upstreamName.str().c_str()) == 0 &&
        git_graph_ahead_behind(&ahead, &behind, repo, &id, &upstream) == 0)
        out.record("counts", std::to_string(ahead), std::to_string(behind));
    git_error_clear();
    return true;
}

void writeRemotes(Pending& out, git_repository* repo) {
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

void writeLastCommit(Pending& out, git_repository* repo) {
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
    std::optional<Opened> opened = open(out, cwd);
    if (!opened) return nullptr;
    out.record("state", "work", "");
    out.record("folders", opened->topLevel, opened->gitDir, opened->commonDir);
    return opened->repo.release();
}

void writeSnapshot(readerrecords::Writer& out, const std::string& cwd, bool withStatus) {
    const std::optional<Opened> opened = open(out, cwd);
    if (!opened) return;
    git_repository* repo = opened->repo.get();
    // Everything is read before anything is said: a file of git's own found unreadable on the way
    // (a packed reference file that is a FIFO, an index that is one) makes the answer that.
    Pending pending;
    std::string headError;
    const bool headRead = writeHead(pending, repo, headError);
    if (const char* operation = operationName(git_repository_state(repo)))
        pending.record("operation", operation);
    writeRemotes(pending, repo);
    writeLastCommit(pending, repo);
    std::optional<StatusList> status;
    std::string statusError;
    if (withStatus && headRead) status = readStatus(repo, statusError);
    if (const RefusedFile* refused = refusedUnsaid(*opened, status ? &*status : nullptr)) {
        writeRefused(out, *refused, opened->topLevel);
        return;
    }
    if (!headRead) {
        out.record("state", "unreadable", headError);
        return;
    }
    out.record("state", "work", "");
    out.record("folders", opened->topLevel, opened->gitDir, opened->commonDir);
    pending.writeTo(out);
    if (!withStatus) return;
    if (!status) {
        out.record("statusError", statusError);
        return;
    }
    out.record("status", porcelainV2(*status));
    for (const UnknownEntry& u : status->unknown)
        out.record("unknown", unknownWord(u.why), std::string(1, u.x), u.path);
}
