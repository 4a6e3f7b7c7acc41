// dunmar-gitread: what the git panel shows of a repository, read without git. The panel looks at
// whatever folder the shell enters, on a timer, at start-up and on a click, so what it runs there
// must not start any program the folder's files name. git cannot promise that: its status and
// diff run filters, the fsmonitor hook and a partial clone's fetch, named by the repository's own
// configuration and attributes, and a defence made of switches that turn each of those off always
// misses the next one (a driver name that is not UTF-8, a configuration too large to read, a lazy
// fetch, a submodule's own configuration). This reader uses libgit2, which has no code that starts
// a program (no filter, hook, fsmonitor, text conversion, external diff, credential helper or
// fetch), and before it reads anything the kernel is told to refuse it execve and execveat, the
// network, and every open for writing (Lockdown.h): what the library does not do today, it cannot
// be made to do by a later version or an unforeseen path either. It runs as a child process of
// the program, not inside it: one start costs a few milliseconds, nothing of it stays in the
// program's memory between reads, and a repository that makes the library hang or crash costs a
// child that the program ends at its time limit. git stays for what the user presses (Save,
// Upload, Update, Start Tracking), as their own shell would run it.
//
//   dunmar-gitread <version> snapshot      the repository around the working folder (Snapshot.h)
//   dunmar-gitread <version> remotes       the same without the status
//   dunmar-gitread <version> diff <path>   one file's change (Diff.h)
//   dunmar-gitread <version> uploaded      HEAD's commit and whether a remote holds it (Uploaded.h)
//
// The answer is the record stream of Records.h on standard output; the exit status is 0 when the
// stream is whole.
#include "Diff.h"
#include "Git2.h"
#include "Lockdown.h"
#include "Records.h"
#include "Snapshot.h"
#include "Uploaded.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The library's options for reading a repository it did not make.
void configureLibrary() {
    // The extensions whose meaning only matters to writing or fetching (a partial clone's missing
    // objects are then reported as missing) or that the reader handles itself (config.worktree).
    // Any other makes the library refuse the repository, and the panel says so.
    const char* understood[] = {"noop", "partialclone", "preciousobjects", "worktreeconfig"};
    git_libgit2_opts(GIT_OPT_SET_EXTENSIONS, understood, sizeof understood / sizeof *understood);
    // Pack files are mapped a window at a time; a repository's size does not decide the memory.
    git_libgit2_opts(GIT_OPT_SET_MWINDOW_MAPPED_LIMIT, size_t(256) << 20);
}

int usage() {
    std::fputs("usage: dunmar-gitread <version> snapshot | remotes | diff <path> | uploaded\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::string(argv[1]) != readerrecords::kVersion) return usage();
    const std::string command = argv[2];
    if (!(command == "snapshot" && argc == 3) && !(command == "remotes" && argc == 3) &&
        !(command == "uploaded" && argc == 3) && !(command == "diff" && argc == 4))
        return usage();
    if (!lockDown()) {
        std::fputs("dunmar-gitread: the system-call filter could not be installed\n", stderr);
        return 3;
    }
    char folder[4096];
    if (!::getcwd(folder, sizeof folder)) return 4;
    git_libgit2_init();
    configureLibrary();
    readerrecords::Writer out(stdout);
    if (command == "diff") {
        const git2::Repository repo(openWorkTree(out, folder));
        if (repo) writeFileDiff(out, repo.get(), argv[3]);
    } else if (command == "uploaded") {
        const git2::Repository repo(openWorkTree(out, folder));
        if (repo) writeUploaded(out, repo.get());
    } else {
        writeSnapshot(out, folder, command == "snapshot");
    }
    return out.finish() ? 0 : 5;
}
