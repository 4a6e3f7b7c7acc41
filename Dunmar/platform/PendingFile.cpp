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

// The random part of a name and its check, in base 36.
constexpr size_t kRandomDigits = 13; // enough for any 64-bit number
constexpr size_t kCheckDigits = 4;
constexpr uint64_t kCheckRange = 36ULL * 36 * 36 * 36;

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

// The number that the `count` base-36 digits at `digits` spell; false when one is no such digit or
// the number does not fit in 64 bits.
bool numberOf(const char* digits, size_t count, uint64_t& value) {
    value = 0;
    for (size_t at = 0; at < count; ++at) {
        const int digit = digitValue(digits[at]);
        if (digit < 0 || value > (UINT64_MAX - uint64_t(digit)) / 36) return false;
        value = value * 36 + uint64_t(digit);
    }
    return true;
}

// `value` as `count` base-36 digits at `out`, zeros first.
void putDigits(uint64_t value, size_t count, char* out) {
    for (size_t at = count; at > 0; --at) {
        const int digit = int(value % 36);
        out[at - 1] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= 36;
    }
}

// A mix of every bit of the random part: a name typed by hand, or one with a digit changed, has
// the right check only by a chance of one in 1.7 million.
uint64_t checkOf(uint64_t random) {
    uint64_t z = random + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return (z ^ (z >> 31)) % kCheckRange;
}

// Whether `name` is a hidden copy an earlier version of the editor saved through: ".dunmar-save-"
// and a 64-bit random number in base 36. Only the lengths such a number has but for one in a
// hundred (12 and 13 digits) count, so that a short name the user chose is not taken for one.
bool isEarlierSaveName(const char* name) {
    const size_t length = sizeof kEarlierSavePrefix - 1;
    if (std::strncmp(name, kEarlierSavePrefix, length) != 0) return false;
    const char* digits = name + length;
    const size_t count = std::strlen(digits);
    uint64_t value = 0;
    return (count == 12 || count == 13) && numberOf(digits, count, value);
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
    const size_t length = sizeof kNamePrefix - 1;
    if (std::strncmp(name, kNamePrefix, length) != 0) return false;
    const char* digits = name + length;
    uint64_t random = 0;
    uint64_t check = 0;
    return std::strlen(digits) == kRandomDigits + kCheckDigits && numberOf(digits, kRandomDigits, random) &&
           numberOf(digits + kRandomDigits, kCheckDigits, check) && check == checkOf(random);
}

// 64 random bits, or where the system gives none, the time, the process and a count.
void freshName(char (&name)[kNameSize]) {
    static std::atomic<uint64_t> count{0};
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        value = (uint64_t(now.tv_sec) * 1000000007ULL) ^ uint64_t(now.tv_nsec) ^
                (uint64_t(::getpid()) << 40) ^ (count.fetch_add(1) << 20);
    }
    const size_t at = sizeof kNamePrefix - 1;
    std::memcpy(name, kNamePrefix, at);
    putDigits(value, kRandomDigits, name + at);
    putDigits(checkOf(value), kCheckDigits, name + at + kRandomDigits);
    name[at + kRandomDigits + kCheckDigits] = '\0';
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
            if ((pending || isEarlierSaveName(entry->d_name)) &&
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

bool PendingFile::setMode(mode_t mode) {
    if (::fchmod(fd_, mode) == 0) return true;
    error_ = errno;
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && (st.st_mode & 07777) == (mode & 07777);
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
