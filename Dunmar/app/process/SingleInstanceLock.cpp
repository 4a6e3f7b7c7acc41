/*
 * Picks a private folder for the lock and socket files, takes an exclusive non-blocking flock on
 * the lock file so that one copy runs at a time, and lets a later start ask the running copy to
 * show its window by sending kShowMessage over the Unix socket. lockFolderFor chooses the folder,
 * ensurePrivateFolder makes and checks it, and acquire holds the lock for as long as its
 * descriptor stays open. SocketAddress reaches a socket path too long for sun_path through its
 * folder's /proc/self/fd entry.
 */
#include "app/process/SingleInstanceLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace instancelock {

namespace {
bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

// A lone "/" is kept: "/run/x//" becomes "/run/x", while "/" stays "/".
std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// Avoids a double slash at the root: joined("/", "a") gives "/a", not "//a".
std::string joined(const std::string& folder, const char* name) {
    return folder == "/" ? std::string("/") + name : folder + "/" + name;
}

// mkdir -p with mode 0700 for every folder it makes.
void makeFolders(const std::string& folder) {
    // The search starts at index 1 to skip the leading slash, so "/a/b/c" makes "/a", then "/a/b",
    // then "/a/b/c". Failures such as an existing folder are ignored; the caller's lstat decides.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
}
} // namespace

// Relative values are ignored. For example (nullptr, "cache", "/home/u") skips the relative cache
// value and gives "/home/u/.cache/dunmar"; with no absolute value at all the result is
// "/tmp/.cache/dunmar".
std::string lockFolderFor(const char* xdgRuntimeDir, const char* xdgCacheHome, const char* home) {
    if (isAbsolute(xdgRuntimeDir)) return withoutTrailingSlashes(xdgRuntimeDir);
    if (isAbsolute(xdgCacheHome)) return joined(withoutTrailingSlashes(xdgCacheHome), "dunmar");
    return joined(withoutTrailingSlashes(isAbsolute(home) ? home : "/tmp"), ".cache/dunmar");
}

std::string defaultLockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A runtime folder that exists but is not private is dropped as well, and the choice falls to
    // the cache or home folder.
    struct stat st {};
    // A variable naming a missing folder would make the open fail and the program never start.
    if (runtime && (::stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || !ensurePrivateFolder(runtime)))
        runtime = nullptr;
    return lockFolderFor(runtime, std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

bool ensurePrivateFolder(const std::string& folder, std::string* problem) {
    const auto fail = [&](const std::string& why) {
        if (problem) *problem = why;
        return false;
    };
    struct stat st {};
    // lstat does not follow a link, so a symlink under the folder's name fails the folder check
    // below.
    if (::lstat(folder.c_str(), &st) != 0) {
        makeFolders(folder);
        if (::lstat(folder.c_str(), &st) != 0)
            return fail("cannot create " + folder + ": " + std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode)) return fail(folder + " is not a folder");
    if (st.st_uid != ::getuid()) return fail(folder + " belongs to another user");
    // Only write access matters: a folder that others may read but not write still passes.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return fail(folder + " may be written by other users");
    return true;
}

std::string lockFilePath(const std::string& folder) {
    return joined(folder, "Dunmar.lock");
}

std::string socketFilePath(const std::string& folder) {
    return joined(folder, "Dunmar.sock");
}

// Returns the open descriptor or -1. When the flock fails because another copy holds the lock,
// problem is left untouched.
int acquire(const std::string& path, std::string* problem) {
    // Close-on-exec: a shell started by the program must not inherit the lock and keep it after
    // the program has ended. No-follow: a link planted under our name is not followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        struct stat st {};
        if (problem && ::lstat(path.c_str(), &st) == 0 && st.st_uid != ::getuid())
            *problem = "the lock file " + path + " belongs to another user";
        else if (problem)
            *problem = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // Checks the owner of the file actually opened, since an existing file of another user can
    // still open when its mode allows writing.
    if (::fstat(fd, &st) == 0 && st.st_uid != ::getuid()) {
        ::close(fd);
        if (problem) *problem = "the lock file " + path + " belongs to another user";
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

SocketAddress::SocketAddress(const std::string& path) {
    address_.sun_family = AF_UNIX;
    std::string reachable = path;
    // A long path is reached through its folder's descriptor; folderFd_ stays open for the
    // object's life because the /proc path works only while it is open.
    if (path.size() >= sizeof address_.sun_path) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0) return;
        folderFd_ = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd_ < 0) return;
        reachable = "/proc/self/fd/" + std::to_string(folderFd_) + path.substr(slash);
        if (reachable.size() >= sizeof address_.sun_path) return;
    }
    if (reachable.empty()) return;
    std::memcpy(address_.sun_path, reachable.c_str(), reachable.size() + 1);
    ok_ = true;
}

SocketAddress::~SocketAddress() {
    if (folderFd_ >= 0) ::close(folderFd_);
}

// One connect-and-send attempt. It counts only when the whole message, without its terminating
// NUL, was sent; MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
static bool askToShowOnce(const std::string& socketPath) {
    const SocketAddress address(socketPath);
    if (!address.address()) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool sent = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(address.address()), sizeof(sockaddr_un)) == 0) {
        const std::size_t length = sizeof kShowMessage - 1;
        sent = ::send(fd, kShowMessage, length, MSG_NOSIGNAL) == ssize_t(length);
    }
    ::close(fd);
    return sent;
}

// Retries every 100 ms. With patienceMs 0 it tries once; with 250 it tries at about 0, 100, 200
// and 300 ms, and then gives up.
bool askToShow(const std::string& socketPath, int patienceMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    while (!askToShowOnce(socketPath)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

} // namespace instancelock
