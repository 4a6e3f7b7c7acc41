// Loaded into the repository reader before it starts (LD_PRELOAD), as code a repository could make
// the library run: it takes the library's call that opens the repository, which the reader makes
// only after its lockdown, tries every call of LockdownProbes.h there and writes each outcome to
// standard output ("probe <name> <errno>", 0 when the call went through). Then the read goes on.
#include "LockdownProbes.h"

#include <cstdio>
#include <dlfcn.h>
#include <git2.h>

extern "C" int git_repository_open_ext(git_repository** out, const char* path, unsigned int flags,
                                       const char* ceilingDirs) {
    if (const char* folder = ::getenv("DUNMAR_PROBE_FOLDER")) {
        for (const lockdownprobes::Probe& probe : lockdownprobes::kProbes) {
            errno = 0;
            const long result = probe.attempt(folder);
            const int error = result < 0 ? (errno ? errno : -1) : 0;
            char line[160];
            const int length = std::snprintf(line, sizeof line, "probe %s %d\n", probe.name, error);
            (void)!::write(1, line, static_cast<size_t>(length));
        }
    }
    using Open = int (*)(git_repository**, const char*, unsigned int, const char*);
    static const Open real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "git_repository_open_ext"));
    return real(out, path, flags, ceilingDirs);
}
