// dunmar-gitread: what the git panel shows of a repository, read without git. The panel looks at
// whatever folder the shell enters, on a timer, at start-up and on a click, so what it runs there
// must not start any program the folder's files name. git cannot promise that: its status and
// diff run filters, the fsmonitor hook and a partial clone's fetch, named by the repository's own
// configuration and attributes, and a defence made of switches that turn each of those off always
// misses the next one (a driver name that is not UTF-8, a configuration too large to read, a lazy
// fetch, a submodule's own configuration). This reader uses libgit2, which has no code that starts
// a program (no filter, hook, fsmonitor, text conversion, external diff, credential helper or
// fetch), and before it reads anything the kernel is told to allow it only the calls a read needs
// (Lockdown.h): what the library does not do today, it cannot be made to do by a later version or
// an unforeseen path either. It runs as a child process of the program, not inside it: a
// repository that makes the library hang or crash costs a child that the program ends at its time
// limit, and nothing of the library lives in the program's memory. The program keeps one reader
// for each repository it shows and asks it again at every refresh (`serve`), so that a look costs
// the read alone, not a new process and library each time. git stays for what the user presses
// (Save, Upload, Update, Start Tracking), as their own shell would run it.
//
//   dunmar-gitread <version> serve         requests on standard input, answers on output (Serve.h)
//   dunmar-gitread <version> snapshot      the repository around the working folder (Snapshot.h)
//   dunmar-gitread <version> remotes       the same without the status
//   dunmar-gitread <version> diff <path>   one file's change (Diff.h)
//   dunmar-gitread <version> uploaded      HEAD's commit and whether a remote holds it (Uploaded.h)
//
// Each answer is the record stream of Records.h; a single look writes it on standard output and
// exits with 0 when the stream is whole.
#include "Diff.h"
#include "Git2.h"
#include "Lockdown.h"
#include "Records.h"
#include "Serve.h"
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

bool known(const std::string& command) {
    return command == "snapshot" || command == "remotes" || command == "uploaded" || command == "diff";
}

// One look at the repository around `folder`.
void answer(readerrecords::Writer& out, const Request& request) {
    if (request.command == "diff") {
        const git2::Repository repo(openWorkTree(out, request.folder));
        if (repo) writeFileDiff(out, repo.get(), request.path);
    } else if (request.command == "uploaded") {
        const git2::Repository repo(openWorkTree(out, request.folder));
        if (repo) writeUploaded(out, repo.get());
    } else if (known(request.command)) {
        writeSnapshot(out, request.folder, request.command == "snapshot");
    }
}

int usage() {
    std::fputs("usage: dunmar-gitread <version> serve | snapshot | remotes | diff <path> | uploaded\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::string(argv[1]) != readerrecords::kVersion) return usage();
    const std::string command = argv[2];
    const bool serving = command == "serve";
    if (!(argc == (command == "diff" ? 4 : 3)) || !(serving || known(command))) return usage();
    // The library is set up before the lockdown, reading nothing of any repository: what it loads
    // for itself (the user's home from the system's user database) needs calls a read does not.
    git_libgit2_init();
    configureLibrary();
    if (!lockDown()) {
        std::fputs("dunmar-gitread: the system-call filter could not be installed\n", stderr);
        return 3;
    }
    if (serving) return serve(answer);
    char folder[4096];
    if (!::getcwd(folder, sizeof folder)) return 4;
    readerrecords::Writer out(stdout);
    answer(out, {command, folder, argc == 4 ? argv[3] : ""});
    return out.finish() ? 0 : 5;
}
