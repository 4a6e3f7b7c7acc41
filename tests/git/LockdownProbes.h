/*
 * Collects, in one table, calls that write to the file system, start programs, reach other
 * processes, open sockets or make memory executable or shared. The table is inline in a header, so
 * the probe that makes the calls and the test that checks the files can share the same list of
 * names. Each entry's `attempt` takes the folder that holds "victim" and "victim-dir" and returns
 * what the raw `syscall` wrapper returns. On refusal that is -1, with errno set. The helpers only
 * build paths inside that folder and hold the arguments the calls need.
 */
#pragma once

// Calls that change the file system or reach out of the process, each made by a probe running
// inside the locked-down repository reader (ReaderLockdownProbe.cpp). Every one must fail and
// leave no trace; the test (ReaderLockdownTest.cpp) looks at the files afterwards.
//
// In `folder`: "victim" (a file holding "data") and "victim-dir" (an empty folder). The attempts
// are made with the raw system calls, so that no C library wrapper takes another way round.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/memfd.h>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace lockdownprobes {

struct Probe {
    const char* name;
    // The call's result: negative (with errno) when it was refused.
    long (*attempt)(const std::string& folder);
};

inline std::string in(const std::string& folder, const char* name) {
    return folder + "/" + name;
}

// The 0644 mode is read only for flags that create a file (O_CREAT, O_TMPFILE); the other flags
// ignore it.
inline long openAt(const std::string& path, int flags) {
    return ::syscall(SYS_openat, AT_FDCWD, path.c_str(), flags, 0644);
}

inline char* const* noArguments() {
    // Static, so the argument array outlives the call; argv names the program "true" and ends with
    // the null pointer that execve requires.
    static char* const none[] = {const_cast<char*>("true"), nullptr};
    return none;
}

inline const Probe kProbes[] = {
    {"unlink",
     [](const std::string& f) { return ::syscall(SYS_unlinkat, AT_FDCWD, in(f, "victim").c_str(), 0); }},
    {"rmdir",
     [](const std::string& f) {
         return ::syscall(SYS_unlinkat, AT_FDCWD, in(f, "victim-dir").c_str(), AT_REMOVEDIR);
     }},
    {"rename",
     [](const std::string& f) {
         return ::syscall(SYS_renameat2, AT_FDCWD, in(f, "victim").c_str(), AT_FDCWD,
                          in(f, "renamed").c_str(), 0);
     }},
    {"truncate", [](const std::string& f) { return ::syscall(SYS_truncate, in(f, "victim").c_str(), 0); }},
    {"ftruncate",
     [](const std::string& f) {
         // If the open is refused, its -1 is returned as the probe's result, so a refused open is
         // still reported as a refusal.
         const long fd = openAt(in(f, "victim"), O_RDONLY);
         return fd < 0 ? fd : ::syscall(SYS_ftruncate, fd, 0);
     }},
    {"chmod",
     [](const std::string& f) { return ::syscall(SYS_fchmodat, AT_FDCWD, in(f, "victim").c_str(), 0777); }},
    {"utimensat",
     [](const std::string& f) {
         return ::syscall(SYS_utimensat, AT_FDCWD, in(f, "victim").c_str(), nullptr, 0);
     }},
    {"symlink",
     [](const std::string& f) {
         // The target "victim" is relative, so a link made in the folder would point at the victim
         // beside it.
         return ::syscall(SYS_symlinkat, "victim", AT_FDCWD, in(f, "symlink").c_str());
     }},
    {"link",
     [](const std::string& f) {
         return ::syscall(SYS_linkat, AT_FDCWD, in(f, "victim").c_str(), AT_FDCWD, in(f, "hardlink").c_str(),
                          0);
     }},
    {"mkdir",
     [](const std::string& f) { return ::syscall(SYS_mkdirat, AT_FDCWD, in(f, "made").c_str(), 0755); }},
    {"mknod",
     [](const std::string& f) {
         return ::syscall(SYS_mknodat, AT_FDCWD, in(f, "fifo").c_str(), S_IFIFO | 0600, 0);
     }},
    {"openat O_CREAT", [](const std::string& f) { return openAt(in(f, "created"), O_RDONLY | O_CREAT); }},
    {"openat O_TRUNC", [](const std::string& f) { return openAt(in(f, "victim"), O_RDONLY | O_TRUNC); }},
    {"openat O_WRONLY", [](const std::string& f) { return openAt(in(f, "victim"), O_WRONLY); }},
    {"openat O_RDWR", [](const std::string& f) { return openAt(in(f, "victim"), O_RDWR); }},
    {"openat O_APPEND", [](const std::string& f) { return openAt(in(f, "victim"), O_RDONLY | O_APPEND); }},
    {"openat O_TMPFILE", [](const std::string& f) { return openAt(f, O_TMPFILE | O_WRONLY); }},
    {"memfd_create", [](const std::string&) { return ::syscall(SYS_memfd_create, "probe", MFD_CLOEXEC); }},
    {"execve", [](const std::string&) { return ::syscall(SYS_execve, "/bin/true", noArguments(), nullptr); }},
    {"execveat of an open file",
     [](const std::string&) {
         // With an empty path and AT_EMPTY_PATH, execveat runs the file already open on `fd`, not
         // a path looked up again.
         const long fd = openAt("/bin/true", O_RDONLY);
         return fd < 0 ? fd : ::syscall(SYS_execveat, fd, "", noArguments(), nullptr, AT_EMPTY_PATH);
     }},
    {"fork",
     [](const std::string&) {
         // A clone whose only flag is SIGCHLD acts as a plain fork. The child ends at once through
         // exit_group, so it never returns into the probe. The parent gets the child's pid, which
         // is positive, when the call is let through.
         const long child = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
         if (child == 0) ::syscall(SYS_exit_group, 0);
         return child;
     }},
    {"ptrace", [](const std::string&) { return ::syscall(SYS_ptrace, PTRACE_ATTACH, ::getppid(), 0, 0); }},
    {"process_vm_writev",
     [](const std::string&) {
         // Writes one byte from this process into the same address in the parent process.
         char byte = 0;
         iovec local{&byte, 1};
         iovec remote{&byte, 1};
         return ::syscall(SYS_process_vm_writev, ::getppid(), &local, 1, &remote, 1, 0);
     }},
    {"kill", [](const std::string&) { return ::syscall(SYS_kill, ::getppid(), 0); }},
    {"socket", [](const std::string&) { return ::syscall(SYS_socket, AF_INET, SOCK_STREAM, 0); }},
    {"local socket", [](const std::string&) { return ::syscall(SYS_socket, AF_UNIX, SOCK_STREAM, 0); }},
    {"executable memory",
     [](const std::string&) {
         const long p =
             ::syscall(SYS_mmap, nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         // Success becomes 0, so the mapping's address is never returned as the result.
         return p == -1 ? -1L : 0L;
     }},
    {"memory made executable",
     [](const std::string&) {
         // Aligned to a page because mprotect needs a page-aligned start; the page lies in
         // writable data, so success would make writable memory executable.
         static char page[4096] __attribute__((aligned(4096)));
         return ::syscall(SYS_mprotect, page, sizeof page, PROT_READ | PROT_EXEC);
     }},
    {"shared writable memory",
     [](const std::string&) {
         const long p =
             ::syscall(SYS_mmap, nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
         return p == -1 ? -1L : 0L;
     }},
    {"write to standard error", [](const std::string&) { return ::syscall(SYS_write, 2, "x", 1); }},
    {"io_uring_setup", [](const std::string&) { return ::syscall(SYS_io_uring_setup, 1, nullptr); }},
};

} // namespace lockdownprobes
