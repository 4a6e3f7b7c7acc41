// The repository reader's shut-in, as the kernel enforces it: after lockDown() a process can start
// no program, reach no network and open no file for writing, whatever code asks. Each check runs in
// a child of its own, since the filter cannot be taken back.
#include "git/reader/Lockdown.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The errno `attempt` ends with in a locked-down child; -1 when it succeeded, -2 when the lockdown
// itself failed.
int errnoInLockedChild(const std::function<int()>& attempt) {
    int pipe[2];
    if (::pipe(pipe) != 0) return -3;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        int result = -2;
        if (lockDown()) result = attempt() < 0 ? errno : -1;
        (void)!::write(pipe[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(pipe[1]);
    int result = -4;
    (void)!::read(pipe[0], &result, sizeof result);
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

} // namespace

TEST(ReaderLockdown, NoProgramNoNetworkAndNoWritingAfterTheLockdown) {
    char* const argv[] = {const_cast<char*>("true"), nullptr};
    char* const envp[] = {nullptr};
    const char scratch[] = "/tmp/dunmar-lockdown-test-XXXXXX";
    struct Case {
        const char* name;
        std::function<int()> attempt;
        int refusedWith;
    };
    const Case cases[] = {
        {"execve", [&] { return ::execve("/bin/true", argv, envp); }, EPERM},
        {"execveat", [&] { return ::execveat(AT_FDCWD, "/bin/true", argv, envp, 0); }, EPERM},
        {"a socket", [] { return ::socket(AF_INET, SOCK_STREAM, 0); }, EPERM},
        {"a local socket", [] { return ::socket(AF_UNIX, SOCK_STREAM, 0); }, EPERM},
        {"a file created", [&] { return ::open(scratch, O_WRONLY | O_CREAT | O_EXCL, 0600); }, EROFS},
        {"a file opened to write", [] { return ::open("/dev/null", O_WRONLY); }, EROFS},
        {"a file opened to append", [] { return ::openat(AT_FDCWD, "/dev/null", O_RDONLY | O_APPEND); }, EROFS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errnoInLockedChild(c.attempt), c.refusedWith);
    }
    // Reading goes on: files and folders.
    EXPECT_EQ(errnoInLockedChild([] { return ::open("/etc/hostname", O_RDONLY); }), -1);
    EXPECT_EQ(errnoInLockedChild([] { return ::open("/", O_RDONLY | O_DIRECTORY); }), -1);
}
