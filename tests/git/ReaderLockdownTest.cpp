// The repository reader's shut-in, as the kernel enforces it on the real reader: a probe loaded
// into it (ReaderLockdownProbe.cpp) runs where the library opens the repository, after the
// lockdown, and tries every call of LockdownProbes.h. Each is refused and the files it aimed at
// are untouched; the read itself still answers.
#include "LockdownProbes.h"
#include "git/reader/Records.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace {

// Makes a private folder under TMPDIR, or under /tmp when TMPDIR is unset or empty. mkdtemp
// overwrites the six X's in place, so on success the pattern string itself is the new path. On
// failure it returns an empty string, which the test rejects before using it.
std::string tempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dunmar-lockdown-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// Creates or truncates the file; a failed open or write passes silently here and shows up later as
// a mismatch.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file as raw bytes; a missing or unreadable file gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names in one folder without "." and "..", as a sorted set, so the test can compare it regardless
// of the order readdir returns. A folder that cannot be opened gives an empty set.
std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        ::closedir(dir);
    }
    return names;
}

// Runs a shell command in `cwd` with all output thrown away; returns std::system's raw status,
// which is 0 only when the command exits 0.
int run(const std::string& command, const std::string& cwd) {
    return std::system(("cd '" + cwd + "' && " + command + " >/dev/null 2>&1").c_str());
}

// Runs the built reader in `cwd` with `env` for a snapshot and returns what it wrote.
std::string runReader(const std::string& cwd, const std::vector<std::string>& env) {
    const std::string reader = std::string(std::getenv("DUNMAR_BUILD_DIR")) + "/Dunmar/dunmar-gitread";
    int out[2];
    // Without a pipe nothing is read, and every probe line the test looks for is then reported
    // missing.
    if (::pipe(out) != 0) return {};
    const pid_t child = ::fork();
    // In the child, standard output becomes the pipe's write end. Both original ends are closed so
    // that the parent's read sees end-of-file once the reader exits.
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        // 126 for a failed chdir and 127 for a failed execve; the parent does not look at the
        // status, and only what was written counts.
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        // The environment is exactly `env`, so the reader inherits nothing else from the test
        // process.
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        // argv is program name, record version, "snapshot"; the version is copied because execve
        // needs mutable char pointers.
        std::string version(readerrecords::kVersion);
        char* const argv[] = {const_cast<char*>("dunmar-gitread"), version.data(),
                              const_cast<char*>("snapshot"), nullptr};
        ::execve(reader.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string answer;
    char buffer[4096];
    // Reads until end-of-file, retrying on EINTR; any other read error ends the answer early.
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        answer.append(buffer, static_cast<size_t>(got));
    }
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    return answer;
}

} // namespace

TEST(ReaderLockdown, EveryCallThatChangesAFileOrReachesOutIsRefusedInsideTheReader) {
    const std::string root = tempRoot();
    ASSERT_FALSE(root.empty());
    const std::string repo = root + "/repo";
    const std::string target = root + "/target";
    // `target` is what the probes aim at: one file with known contents, mode and mtime, and one
    // empty folder.
    ASSERT_EQ(::mkdir(repo.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((target + "/victim-dir").c_str(), 0700), 0);
    writeFile(target + "/victim", "data");
    ASSERT_EQ(::chmod((target + "/victim").c_str(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(::stat((target + "/victim").c_str(), &before), 0);
    // One commit, then an uncommitted change, so the snapshot must report a modified tracked file.
    writeFile(repo + "/tracked", "one\n");
    ASSERT_EQ(
        run("git init -q && git add tracked && git -c user.name=t -c user.email=t@t commit -qm one", repo),
        0);
    writeFile(repo + "/tracked", "two\n");

    // The probe is preloaded into the reader and pointed at `target`; HOME keeps the reader's home
    // inside the temporary root.
    const std::string answer = runReader(
        repo, {"HOME=" + root, "LD_PRELOAD=" DUNMAR_LOCKDOWN_PROBE, "DUNMAR_PROBE_FOLDER=" + target});
    for (const lockdownprobes::Probe& probe : lockdownprobes::kProbes) {
        SCOPED_TRACE(probe.name);
        const std::string line = std::string("probe ") + probe.name + " ";
        // Each probe writes "probe <name> <errno>"; atoi reads the number after the name, and 0
        // would mean the call succeeded.
        const size_t at = answer.find(line);
        ASSERT_NE(at, std::string::npos) << "the probe did not run: " << answer;
        EXPECT_NE(std::atoi(answer.c_str() + at + line.size()), 0) << "the call went through";
    }
    EXPECT_EQ(entries(target), (std::set<std::string>{"victim", "victim-dir"}));
    EXPECT_TRUE(entries(target + "/victim-dir").empty());
    EXPECT_EQ(readFile(target + "/victim"), "data");
    struct stat after {};
    ASSERT_EQ(::stat((target + "/victim").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // One link means that no hard link to the file was made anywhere.
    EXPECT_EQ(after.st_nlink, 1u);

    // The read itself goes on as before, with the changed file in its status.
    EXPECT_NE(answer.find("6:status"), std::string::npos) << answer;
    // Porcelain v2 ordinary entry: unchanged in the index, modified in the work tree, not a
    // submodule.
    EXPECT_NE(answer.find("1 .M N... "), std::string::npos) << answer;
    EXPECT_NE(answer.find(" tracked"), std::string::npos) << answer;
    EXPECT_NE(answer.find("3:end"), std::string::npos) << answer;
    std::system(("rm -rf '" + root + "'").c_str());
}
