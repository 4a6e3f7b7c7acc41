/*
 * Records the repository files the reader was refused. Before the library searches for a
 * repository, it also walks up from the working folder to find a nearest ".git" that cannot be
 * read. The list lives in one static vector: noteRefusedFile appends to it, forgetRefusedFiles
 * empties it between looks, and firstRefused and refusedFiles read it. refusal, typeWord and
 * refusalWords turn stat and access results into the words stored with each path.
 */
#include "OwnFiles.h"

#include "FileBytes.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A function-local static, built on first use.
std::vector<RefusedFile>& refused() {
    static std::vector<RefusedFile> files;
    return files;
}

// Gives nothing for a missing path (ENOENT or ENOTDIR) or a readable regular file; otherwise the
// path with its reason.
std::optional<RefusedFile> refusal(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        return RefusedFile{path, refusalWords(errno)};
    }
    if (!S_ISREG(st.st_mode)) return RefusedFile{path, typeWord(st.st_mode)};
    if (::access(path.c_str(), R_OK) != 0) return RefusedFile{path, refusalWords(errno)};
    return std::nullopt;
}

// The folder a ".git" file names ("gitdir: <path>", relative to the file's folder).
std::optional<std::string> linkedFolder(const std::string& file, const std::string& folder) {
    std::string text;
    int error = 0;
    // The read is capped at 4096 bytes. For "gitdir: ../m/.git/worktrees/w\n" in /w, the result is
    // "/w/../m/.git/worktrees/w".
    if (!readFileBytes(file, 4096, text, error) || text.compare(0, 8, "gitdir: ") != 0) return std::nullopt;
    std::string target = text.substr(8);
    while (!target.empty() && (target.back() == '\n' || target.back() == '\r')) target.pop_back();
    if (target.empty()) return std::nullopt;
    return target.front() == '/' ? target : folder + "/" + target;
}

} // namespace

void noteRefusedFile(const char* path, const std::string& why) {
    // A null or empty path notes nothing. A relative one is joined to the working folder, and
    // stays relative if getcwd fails.
    std::string absolute = path ? path : "";
    if (absolute.empty()) return;
    if (absolute.front() != '/') {
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here)) absolute = std::string(here) + "/" + absolute;
    }
    refused().push_back({absolute, why});
}

void forgetRefusedFiles() {
    refused().clear();
}

std::string refusalWords(int error) {
    // EACCES and EPERM both read "denied"; every other code uses the system's message.
    if (error == EACCES || error == EPERM) return "denied";
    return std::strerror(error);
}

std::string typeWord(unsigned mode) {
    if (S_ISFIFO(mode)) return "fifo";
    if (S_ISSOCK(mode)) return "socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "device";
    if (S_ISDIR(mode)) return "folder";
    return "other";
}

const std::vector<RefusedFile>& refusedFiles() {
    return refused();
}

const RefusedFile* firstRefused() {
    return refused().empty() ? nullptr : &refused().front();
}

std::optional<RefusedFile> unreadableRepositoryAbove(const std::string& cwd) {
    struct stat start;
    // `start` keeps the device of the first folder, so the walk stops at a file system boundary.
    if (cwd.empty() || cwd.front() != '/' || ::stat(cwd.c_str(), &start) != 0) return std::nullopt;
    std::string folder = cwd;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    for (;;) {
        const std::string dotGit = (folder == "/" ? "" : folder) + "/.git";
        struct stat st;
        if (::stat(dotGit.c_str(), &st) == 0) {
            std::optional<std::string> gitDir;
            if (S_ISDIR(st.st_mode))
                gitDir = dotGit;
            else if (!S_ISREG(st.st_mode))
                return RefusedFile{dotGit, typeWord(st.st_mode)};
            else if (std::optional<RefusedFile> bad = refusal(dotGit))
                return bad;
            else
                gitDir = linkedFolder(dotGit, folder);
            // A folder without HEAD is no repository to git, which goes on upwards; one whose HEAD
            // cannot be read is one that cannot be shown.
            if (gitDir) {
                const std::string head = *gitDir + "/HEAD";
                struct stat headStat;
                // A HEAD that exists in any form, or cannot be looked at, ends the walk with
                // refusal's answer, which is nothing for a readable regular file. An absent HEAD
                // lets the walk go on upwards.
                if (::lstat(head.c_str(), &headStat) == 0 || errno != ENOENT) return refusal(head);
            }
        } else if (errno != ENOENT && errno != ENOTDIR) {
            // A ".git" that cannot be looked at, for any reason besides being absent, ends the
            // walk.
            return RefusedFile{dotGit, refusalWords(errno)};
        }
        if (folder == "/") return std::nullopt;
        // "/a/b" gives "/a", and "/a" gives "/".
        const size_t slash = folder.rfind('/');
        const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
        struct stat up;
        // The library does not look past the file system the folder is on.
        if (::stat(parent.c_str(), &up) != 0 || up.st_dev != start.st_dev) return std::nullopt;
        folder = parent;
    }
}
