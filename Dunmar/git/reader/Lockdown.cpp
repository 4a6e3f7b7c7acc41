#include "Lockdown.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <vector>

#if defined(__x86_64__)
#define DUNMAR_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define DUNMAR_AUDIT_ARCH AUDIT_ARCH_AARCH64
#elif defined(__i386__)
#define DUNMAR_AUDIT_ARCH AUDIT_ARCH_I386
#elif defined(__riscv) && __riscv_xlen == 64
#define DUNMAR_AUDIT_ARCH AUDIT_ARCH_RISCV64
#else
#error "the git reader's system-call filter names no audit architecture for this processor"
#endif

namespace {

// The most memory the reader may allocate: far above any status or diff it is asked for, below what
// would push the desktop into swapping for a repository made to exhaust it.
constexpr rlim_t kDataLimitBytes = rlim_t(2) << 30;

// O_TMPFILE carries O_DIRECTORY, which a plain read of a folder uses too; it needs O_WRONLY or O_RDWR.
constexpr unsigned kWriteFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;

using Program = std::vector<sock_filter>;

void refuse(Program& p, long nr, int error) {
    p.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 0, 1));
    p.push_back(
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
}

// A call whose flags argument (`argument`) asks for writing is refused with EROFS; the number is
// loaded again after the look at the argument.
void refuseWriting(Program& p, long nr, int argument) {
    p.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 0, 4));
    p.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                         static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * argument)));
    p.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kWriteFlags, 0, 1));
    p.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EROFS));
    p.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(offsetof(seccomp_data, nr))));
}

Program filter() {
    Program p;
    // Another system-call table (32-bit calls on a 64-bit kernel) would number the calls differently.
    p.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(offsetof(seccomp_data, arch))));
    p.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, DUNMAR_AUDIT_ARCH, 1, 0));
    p.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    p.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(offsetof(seccomp_data, nr))));
#if defined(__x86_64__)
    // The x32 calls share the architecture and carry this bit.
    p.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1));
    p.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
#endif
    refuse(p, SYS_execve, EPERM);
    refuse(p, SYS_execveat, EPERM);
    refuse(p, SYS_socket, EPERM);
    refuse(p, SYS_connect, EPERM);
    refuse(p, SYS_io_uring_setup, EPERM);
#ifdef SYS_openat2
    refuse(p, SYS_openat2, ENOSYS); // its flags sit in a structure the filter cannot read
#endif
#ifdef SYS_creat
    refuse(p, SYS_creat, EROFS);
#endif
#ifdef SYS_open
    refuseWriting(p, SYS_open, 1);
#endif
    refuseWriting(p, SYS_openat, 2);
    p.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return p;
}

} // namespace

bool lockDown() {
    const rlimit noCore{0, 0};
    const rlimit data{kDataLimitBytes, kDataLimitBytes};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_DATA, &data) != 0) return false;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    Program program = filter();
    const sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
}
