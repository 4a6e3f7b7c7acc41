#include "platform/PendingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pendingfile {

namespace {

std::atomic<void (*)(Step)> gSeam{nullptr};
std::atomic<bool> gUnnamedAllowed{true};

// The hidden copies an earlier version of the editor saved through; it held no lock on them.
constexpr char kEarlierSavePrefix[] = ".dunmar-save-";
// An earlier version's writer changed its copy with every write and renamed it within moments of
// the last: one unchanged for this long was left by a writer that is gone.
constexpr time_t kEarlierSaveAgeSeconds = 15 * 60;
// A folder is read this far for leftovers at most: a save into a folder of millions of entries
// does not wait on reading them all.
constexpr long kMostEntriesRead = 1L << 20;
// What is written between two steps said to the seam.
constexpr size_t kWritePiece = 1 << 20;
constexpr int kNameTries = 100;

void announce(Step step) {
    if (void (*seam)(Step) = gSeam.load()) seam(step);
}

// Whether `name` is `prefix` followed by what a 64-bit number in base 36 is written as.
bool hasNumberAfter(const char* name, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) return false;
    const char* digits = name + length;
    size_t count = 0;
    for (; digits[count]; ++count) {
        const char c = digits[count];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) || count == 13) return false;
    }
    return count > 0;
}

// A name no other pending file has: 64 random bits, or where the system gives none, the time, the
// process and a count.
void freshName(char (&name)[64]) {
    static std::atomic<uint64_t> count{0};
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        value = (uint64_t(now.tv_sec) * 1000000007ULL) ^ uint64_t(now.tv_nsec) ^
                (uint64_t(::getpid()) << 40) ^ (count.fetch_add(1) << 20);
    }
    size_t at = sizeof kNamePrefix - 1;
    std::memcpy(name, kNamePrefix, at);
    char digits[16];
    size_t count36 = 0;
    do {
        const int digit = int(value % 36);
        digits[count36++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= 36;
    } while (value);
    while (count36) name[at++] = digits[--count36];
    name[at] = '\0';
}

// "/proc/self/fd/<fd>", through which an unnamed file is given a name.
void procPathOf(int fd, char (&path)[32]) {
    static constexpr char kPrefix[] = "/proc/self/fd/";
    size_t at = sizeof kPrefix - 1;
    std::memcpy(path, kPrefix, at);
    char digits[12];
    size_t count = 0;
    unsigned value = unsigned(fd);
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (count) path[at++] = digits[--count];
    path[at] = '\0';
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool changedLongAgo(const struct stat& st) {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    return now.tv_sec - st.st_mtim.tv_sec > kEarlierSaveAgeSeconds;
}

// Removes `name` from `folder` when it is a regular file of this user that no writer holds: the
// lock a writer keeps on its pending file is tried (shared, so that it needs only read access);
// a lock that cannot be tried leaves the file where it is.
bool removeWhenLeft(int folder, const char* name, bool earlierSave) {
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
        return false;
    if (earlierSave && !changedLongAgo(named)) return false;
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    struct stat now {};
    // Held now: no writer can take it back, and the name must still be this very file (a name is
    // never made twice, so it stays this file's until it is removed or renamed away).
    const bool left = ::fstat(fd, &opened) == 0 && sameFile(opened, named) &&
                      ::flock(fd, LOCK_SH | LOCK_NB) == 0 &&
                      ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, opened);
    const bool removed = left && ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return removed;
}

} // namespace

bool isPendingName(const char* name) {
    return hasNumberAfter(name, kNamePrefix);
}

int sweep(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return 0;
    int removed = 0;
    long read = 0;
    alignas(struct dirent64) char buffer[8192];
    while (read < kMostEntriesRead) {
        const ssize_t got = ::getdents64(listing, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got; ++read) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const bool pending = isPendingName(entry->d_name);
            if ((pending || hasNumberAfter(entry->d_name, kEarlierSavePrefix)) &&
                removeWhenLeft(folder, entry->d_name, !pending))
                ++removed;
        }
    }
    ::close(listing);
    return removed;
}

int sweep(const char* path) {
    const int folder = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 0;
    const int removed = sweep(folder);
    ::close(folder);
    return removed;
}

PendingFile::PendingFile(int folder, mode_t mode) : folder_(folder) {
    sweep(folder);
    // An unnamed file is named at the end through /proc, which must be there before a byte of it
    // is written.
    if (gUnnamedAllowed.load() && ::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            // Locked before it can have a name, so that the name is never there without the lock.
            const int locked = ::flock(fd_, LOCK_EX | LOCK_NB);
            (void)locked;
            announce(Step::made);
            return;
        }
        // A file system or kernel without unnamed files says so in one of these ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error_ = errno;
            return;
        }
    }
    if (makeNamed(mode)) announce(Step::made);
}

bool PendingFile::makeNamed(mode_t mode) {
    for (int tries = 0; tries < kNameTries; ++tries) {
        freshName(name_);
        const int fd = ::openat(folder_, name_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error_ = errno;
            return false;
        }
        // Between the open and the lock, another writer's sweep may have taken the file for a
        // leftover: it holds it now, or has removed the name. A fresh name then.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat opened {};
        struct stat now {};
        if (!taken && ::fstat(fd, &opened) == 0 &&
            ::fstatat(folder_, name_, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, now)) {
            fd_ = fd;
            named_ = true;
            return true;
        }
        ::close(fd);
    }
    error_ = EEXIST;
    return false;
}

PendingFile::~PendingFile() {
    // Removed while still locked: no sweep meets it unlocked.
    if (named_) ::unlinkat(folder_, name_, 0);
    if (fd_ >= 0) ::close(fd_);
}

bool PendingFile::write(const void* bytes, size_t size) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    const char* data = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < size) {
        const size_t piece = size - done < kWritePiece ? size - done : kWritePiece;
        const ssize_t n = ::write(fd_, data + done, piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += size_t(n);
        if (done < size) announce(Step::partWritten);
    }
    if (::fsync(fd_) != 0) {
        error_ = errno;
        return false;
    }
    announce(Step::written);
    return true;
}

bool PendingFile::nameUnnamed() {
    char proc[32];
    procPathOf(fd_, proc);
    for (int tries = 0; tries < kNameTries; ++tries) {
        freshName(name_);
        if (::linkat(AT_FDCWD, proc, folder_, name_, AT_SYMLINK_FOLLOW) == 0) {
            named_ = true;
            announce(Step::named);
            return true;
        }
        if (errno != EEXIST) break;
    }
    error_ = errno;
    return false;
}

bool PendingFile::place(const char* target, Over over) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    int done = -1;
    if (!named_ && over == Over::nothing) {
        // A link never replaces a name: the unnamed file takes the target's name directly, or
        // none when something is there.
        char proc[32];
        procPathOf(fd_, proc);
        done = ::linkat(AT_FDCWD, proc, folder_, target, AT_SYMLINK_FOLLOW);
    } else {
        if (!named_ && !nameUnnamed()) return false;
        if (over == Over::replace) {
            done = ::renameat(folder_, name_, folder_, target);
        } else {
            done = ::renameat2(folder_, name_, folder_, target, RENAME_NOREPLACE);
            if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
                // No such rename here: a second name, which fails where one is, then the pending
                // name goes. Without links either, the file system cannot tell in one step.
                done = ::linkat(folder_, name_, folder_, target, 0);
                if (done == 0)
                    ::unlinkat(folder_, name_, 0);
                else if (errno == EPERM || errno == ENOSYS)
                    errno = EOPNOTSUPP;
            }
        }
        if (done == 0) named_ = false;
    }
    if (done != 0) {
        error_ = errno;
        return false;
    }
    announce(Step::placed);
    return true;
}

void setStepSeam(void (*seam)(Step)) {
    gSeam.store(seam);
}

void setUnnamedAllowed(bool allowed) {
    gUnnamedAllowed.store(allowed);
}

} // namespace pendingfile
