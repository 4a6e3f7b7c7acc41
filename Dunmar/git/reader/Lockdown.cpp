#include "Lockdown.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <vector>

#ifdef DUNMAR_SANITIZED
#include <sanitizer/common_interface_defs.h>

// LeakSanitizer's look at the heap when the reader ends stops its threads by tracing them, which
// the filter refuses (and must): it would end every reader with an error of its own. Reports of
// real faults (an overflow, a use after free) come as they happen and are not affected.
extern "C" int __lsan_is_turned_off() {
    return 1;
}
#endif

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

#ifdef DUNMAR_SANITIZED
// The memory the reader has mapped for data so far. Under the sanitizers that includes their
// shadow memory, terabytes of address space set aside at the start and counted as data although
// little of it is ever touched.
std::optional<rlim_t> mappedDataBytes() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return std::nullopt;
    std::optional<rlim_t> bytes;
    char line[256];
    unsigned long long kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmData: %llu kB", &kilobytes) == 1) bytes = rlim_t(kilobytes) * 1024;
    std::fclose(status);
    return bytes;
}
#endif

// How much the reader may allocate from now on: kDataLimitBytes more than it holds when it is shut
// in (which without the sanitizers is next to nothing, so the limit stays kDataLimitBytes there).
std::optional<rlim_t> dataLimit() {
#ifdef DUNMAR_SANITIZED
    const std::optional<rlim_t> mapped = mappedDataBytes();
    if (!mapped) return std::nullopt;
    return *mapped + kDataLimitBytes;
#else
    return kDataLimitBytes;
#endif
}

// The most processor time a reader may use in its life. The program retires a kept reader after 30
// minutes, so one that is still running past this has lost its program (which was killed while the
// reader was stuck in a loop): it ends instead of keeping a core busy for ever.
constexpr rlim_t kCpuSeconds = 31 * 60;

// O_TMPFILE carries O_DIRECTORY, which a plain read of a folder uses too; it needs O_WRONLY or O_RDWR.
constexpr unsigned kWriteFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;

// Every call the filter does not list fails with "not permitted" instead of ending the reader: the
// library and the C library take a failed call as a failed read (a file they cannot open, a lock
// they cannot take) and the panel says the read failed, where a kill would leave a dead reader
// for every unforeseen call of a later library version. An open that asks to write fails as on a
// read-only file system, which is what the library then reports.
constexpr unsigned kRefused = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
constexpr unsigned kReadOnly = SECCOMP_RET_ERRNO | (EROFS & SECCOMP_RET_DATA);

// The low 32 bits of an argument: every flag, mode and descriptor the filter looks at lives there,
// and the kernel reads those arguments as 32-bit values.
constexpr unsigned argument(int n) {
    return static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * n);
}

// The filter is a list of blocks, one per listed call; each ends in a verdict, so no block falls
// through into the next, and a call no block names reaches the refusal at the end.
class Filter {
public:
    Filter() {
        // Another system-call table (32-bit calls on a 64-bit kernel) would number the calls
        // differently: such a call ends the reader, since no verdict here would mean what it says.
        load(offsetof(seccomp_data, arch));
        p_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, DUNMAR_AUDIT_ARCH, 1, 0));
        p_.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
        load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
        // The x32 calls share the architecture and carry this bit.
        p_.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1));
        p_.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
#endif
    }

    void allow(long nr) {
        block(nr, {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)});
    }

    // Allowed when argument `n` has none of `bits`; otherwise refused with `verdict`.
    void allowWithout(long nr, int n, unsigned bits, unsigned verdict = kRefused) {
        block(nr, {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(n)),
                   BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bits, 0, 1), BPF_STMT(BPF_RET | BPF_K, verdict),
                   BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)});
    }

    // Allowed when argument `n` is one of `values`.
    void allowWhenOneOf(long nr, int n, std::initializer_list<unsigned> values) {
        std::vector<sock_filter> body{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(n))};
        unsigned left = static_cast<unsigned>(values.size());
        for (const unsigned value : values) {
            // A match jumps over the remaining comparisons and the refusal to the allowance.
            body.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, static_cast<unsigned char>(left), 0));
            --left;
        }
        body.push_back(BPF_STMT(BPF_RET | BPF_K, kRefused));
        body.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        block(nr, std::move(body));
    }

    // A mapping that is never executable, and never writable when it is shared: a private
    // mapping's writes stay in the reader's memory, a shared one's would reach the file.
    void allowMapping(long nr) {
        block(nr, {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(2)),
                   BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, PROT_EXEC, 3, 0),
                   BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, PROT_WRITE, 0, 3),
                   BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(3)),
                   BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, MAP_SHARED, 0, 1),
                   BPF_STMT(BPF_RET | BPF_K, kRefused), BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)});
    }

    std::vector<sock_filter> finish() {
        p_.push_back(BPF_STMT(BPF_RET | BPF_K, kRefused));
        return std::move(p_);
    }

private:
    void load(size_t offset) {
        p_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(offset)));
    }

    // The call's number is in the accumulator at every block's start: a block that loads an
    // argument always ends in a verdict, so the next block is only reached by the jump past it.
    void block(long nr, std::vector<sock_filter> body) {
        p_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 0,
                              static_cast<unsigned char>(body.size())));
        p_.insert(p_.end(), body.begin(), body.end());
    }

    std::vector<sock_filter> p_;
};

// What a read of a repository needs, and nothing else. Found by tracing the reader over status,
// diffs, remotes and the commit lookups of ordinary and hostile repositories; the C library's own
// needs (memory, locks, the clock) come with them.
std::vector<sock_filter> readOnlyFilter() {
    Filter f;
    // Reading files and folders: opened without any way to write, created or truncated.
    f.allowWithout(SYS_openat, 2, kWriteFlags, kReadOnly);
#ifdef SYS_open
    f.allowWithout(SYS_open, 1, kWriteFlags, kReadOnly);
#endif
    for (const long nr : {SYS_read, SYS_pread64, SYS_readv, SYS_lseek, SYS_close, SYS_getdents64,
                          SYS_readlinkat, SYS_getcwd, SYS_faccessat, SYS_fstat, SYS_statx})
        f.allow(nr);
#ifdef SYS_newfstatat
    f.allow(SYS_newfstatat);
#endif
#ifdef SYS_faccessat2
    f.allow(SYS_faccessat2);
#endif
#if defined(SYS_stat) && defined(SYS_lstat) && defined(SYS_access) && defined(SYS_readlink)
    for (const long nr : {SYS_stat, SYS_lstat, SYS_access, SYS_readlink}) f.allow(nr);
#endif
#ifdef SYS_getdents
    f.allow(SYS_getdents);
#endif
    // Descriptor flags: the reader's own open() clears the O_NONBLOCK it opened with.
    f.allowWhenOneOf(SYS_fcntl, 1, {F_GETFL, F_SETFL, F_GETFD, F_SETFD});
    // The answer goes out on standard output, and only there.
    f.allowWhenOneOf(SYS_write, 0, {1});
    // Memory: pack files and indexes are mapped to be read.
    f.allowMapping(SYS_mmap);
    f.allowWithout(SYS_mprotect, 2, PROT_EXEC);
    for (const long nr : {SYS_munmap, SYS_mremap, SYS_madvise, SYS_brk}) f.allow(nr);
    // The C library's locks, identity, clock and randomness (hash tables are seeded), and the end.
    for (const long nr :
         {SYS_futex,          SYS_getuid,          SYS_geteuid,         SYS_getgid,        SYS_getegid,
          SYS_getpid,         SYS_gettid,          SYS_getrandom,       SYS_clock_gettime, SYS_clock_getres,
          SYS_gettimeofday,   SYS_clock_nanosleep, SYS_nanosleep,       SYS_sched_yield,   SYS_sysinfo,
          SYS_rt_sigprocmask, SYS_rt_sigreturn,    SYS_restart_syscall, SYS_exit,          SYS_exit_group})
        f.allow(nr);
    return f.finish();
}

} // namespace

bool lockDown() {
    // A limit that cannot be sized means no read.
    const std::optional<rlim_t> dataBytes = dataLimit();
    if (!dataBytes) return false;
#ifdef DUNMAR_SANITIZED
    // What the sanitizers read for their reports (the process's mappings) is read while they still may.
    __sanitizer_sandbox_on_notify(nullptr);
#endif
    const rlimit noCore{0, 0};
    const rlimit data{*dataBytes, *dataBytes};
    const rlimit cpu{kCpuSeconds, kCpuSeconds};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_DATA, &data) != 0 ||
        ::setrlimit(RLIMIT_CPU, &cpu) != 0)
        return false;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    std::vector<sock_filter> program = readOnlyFilter();
    const sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
}
