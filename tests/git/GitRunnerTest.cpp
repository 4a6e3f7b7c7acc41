// The runner against real git: what the child sees of the environment, how answers are trimmed,
// failures, and the time limit that ends a command hanging on a silent remote.
#include "git/GitRunner.h"

#include "GitTestSupport.h"
#include "LocalHttpServer.h"
#include "git/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>

using namespace gittest;

namespace {
// A command of the test's own, run as a button of the panel would run it.
GitCommand command(const QStringList& args) {
    // Built with userGitEnvironment(), which the first test shows carries neither
    // GIT_OPTIONAL_LOCKS nor the program's own variables, and with GitStarter::user as its
    // starter.
    return {args, userGitEnvironment(), GitStarter::user, false};
}
// Both fields of GitTimeLimits get the same milliseconds, so whichever of the two the runner
// consults, the command is bounded by the one number the test passes.
GitTimeLimits limitsOf(int ms) {
    return {ms, ms};
}
} // namespace

TEST(GitRunner, ChildGetsTheUsersHomeAndAgentAndNothingElseOfTheProgramsEnvironment) {
    Sandbox box;
    // Set in this process after the Sandbox, so the environment built next can be checked for what
    // it passes through and what it drops.
    qputenv("SSH_AUTH_SOCK", "/tmp/agent.sock");
    qputenv("DUNMAR_PRIVATE_SETTING", "secret");
    const QProcessEnvironment env = hardenedGit().environment;
    EXPECT_EQ(env.value("HOME"), box.home());
    EXPECT_EQ(env.value("XDG_CONFIG_HOME"), box.home() + "/.config");
    EXPECT_EQ(env.value("SSH_AUTH_SOCK"), "/tmp/agent.sock");
    EXPECT_EQ(env.value("PATH"), qEnvironmentVariable("PATH"));
    EXPECT_EQ(env.value("GIT_TERMINAL_PROMPT"), "0");
    EXPECT_EQ(env.value("LC_ALL"), "C");
    EXPECT_EQ(env.value("GIT_OPTIONAL_LOCKS"), "0");
    EXPECT_FALSE(env.contains("DUNMAR_PRIVATE_SETTING"));
    // The user's environment drops the program's variables too, but lacks the lock setting that
    // the hardened one adds.
    EXPECT_FALSE(userGitEnvironment().contains("GIT_OPTIONAL_LOCKS"));
    EXPECT_FALSE(userGitEnvironment().contains("DUNMAR_PRIVATE_SETTING"));

    // git itself reads the identity from the test's home.
    const QString repo = makeRepo(box, "r");
    // Sandbox wrote this address into the home's .gitconfig, so the answer matches only if the
    // child git really takes HOME from the built environment.
    EXPECT_EQ(runGit(command({"config", "user.email"}), repo, limitsOf(10000)), "test@example.org");
}

TEST(GitRunner, AnswersLoseTrailingLineEndsOnlyAndFailuresGiveNothing) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    commitFile(repo, "a.txt", "x", "subject with trailing blank \r");
    // The subject keeps its blank; the carriage return and git's line feed go.
    EXPECT_EQ(runGit(command({"log", "-1", "--pretty=format:%B"}), repo, limitsOf(10000)),
              "subject with trailing blank");
    // box.path("") is the sandbox root, which is no repository, so rev-parse fails and runGit
    // gives an empty optional rather than git's error text.
    EXPECT_FALSE(runGit(command({"rev-parse", "--show-toplevel"}), box.path(""), limitsOf(10000)))
        << "not a repository";
    EXPECT_FALSE(runGit(command({"status"}), box.path("missing-folder"), limitsOf(10000)));

    // Output that is not UTF-8 counts as no answer.
    git(repo, {"config", "dunmar.latin", QString::fromLatin1("caf\xe9")});
    // The value git wrote in UTF-8 is rewritten in the file as the single Latin-1 byte, so git
    // prints bytes that do not decode.
    writeFile(repo + "/.git/config", readFile(repo + "/.git/config").replace("caf\xc3\xa9", "caf\xe9"));
    EXPECT_FALSE(runGit(command({"config", "dunmar.latin"}), repo, limitsOf(10000)));

    // Unlike runGit, runGitAction reports a failure together with git's own message.
    const GitActionResult failed =
        runGitAction(command({"checkout", "no-such-branch"}), repo, limitsOf(10000));
    EXPECT_FALSE(failed.success);
    EXPECT_TRUE(failed.output.startsWith("error: pathspec")) << failed.output.toStdString();
}

TEST(GitRunner, ACommandHangingOnASilentRemoteIsStoppedAtItsTimeLimit) {
    Sandbox box;
    // Constructed with true: a server that takes connections and never answers, so without a limit
    // the fetch would wait for good.
    LocalHttpServer silent(true);
    const QString repo = makeRepo(box, "r");
    git(repo, {"remote", "add", "origin", silent.url().toString() + "/r.git"});
    // 500 ms is far below any answer the silent server could give, so only the time limit can end
    // this fetch.
    const GitActionResult r = runGitAction(command({"fetch", "origin"}), repo, limitsOf(500));
    EXPECT_FALSE(r.success);
    // The text comes from the runner, not from git, which never got an answer to report.
    EXPECT_TRUE(r.output.contains("did not finish")) << r.output.toStdString();
    EXPECT_FALSE(runGit(command({"ls-remote", "origin"}), repo, limitsOf(500)));
}

TEST(GitRunner, AChildWritingWithoutEndIsStoppedAtTheOutputCapAndAnOrdinaryOneIsReadWhole) {
    struct Case {
        const char* script;
        bool cut;
        qsizetype outSize;
        qsizetype errSize;
    };
    // yes never stops, so the first two cases can end only at kChildOutputLimit, once on stdout
    // and once on stderr; the third writes 3,000,000 and 5 bytes, which must lie under the cap
    // since both are expected whole.
    const Case cases[] = {
        {"exec yes", true, kChildOutputLimit, 0},
        {"exec yes >&2", true, 0, kChildOutputLimit},
        {"head -c 3000000 /dev/zero; head -c 5 /dev/zero >&2", false, 3000000, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A 600000 ms limit keeps the time limit out of reach, so timedOut stays false and any
        // stop comes from the output cap.
        const ChildRun run = runChild("/bin/sh", {"-c", c.script}, QDir::tempPath(),
                                      QProcessEnvironment::systemEnvironment(), 600000);
        EXPECT_EQ(run.outputCut, c.cut);
        // A run cut at the cap counts as failed even though the child was ended on purpose.
        EXPECT_EQ(run.succeeded(), !c.cut);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.out.size(), c.outSize);
        EXPECT_EQ(run.err.size(), c.errSize);
    }
}

TEST(GitRunner, QuittingEndsACommandThatWaitsOnItsRemote) {
    Sandbox box;
    LocalHttpServer silent(true);
    const QString repo = makeRepo(box, "r");
    git(repo, {"remote", "add", "origin", silent.url().toString() + "/r.git"});
    // The fetch runs on another thread with a ten-minute limit, so within the test's time only the
    // application quitting can end it.
    auto fetch = std::async(std::launch::async, [&] {
        return runGitAction(command({"fetch", "origin"}), repo, limitsOf(600000));
    });
    // Quitting only proves something once git is connected and waiting, so the test waits for the
    // server to see a connection.
    ASSERT_TRUE(waitFor([&] { return silent.connections > 0; }));
    // Posted before exec() so the event loop starts and quits at once; the runner on the other
    // thread has to notice the quit and end its child.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    ASSERT_TRUE(
        waitFor([&] { return fetch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_FALSE(fetch.get().success);
}

TEST(GitRunner, NoFolderRunsNothing) {
    EXPECT_FALSE(runGit(command({"rev-parse", "--show-toplevel"}), QString(), limitsOf(10000)));
    EXPECT_FALSE(runGitAction(command({"init"}), QString(), limitsOf(10000)).success);
    // The empty folder must not fall back to the current directory, where init would otherwise
    // have made a repository.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/.git"));
}

TEST(GitRunner, ConflictedFilesListsThePathsOfAnUnfinishedMerge) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    // Both branches commit different content to the same file, so the merge on main stops with a
    // conflict.
    git(repo, {"checkout", "-q", "-b", "other"});
    commitFile(repo, "my file.txt", "theirs\n", "other side");
    git(repo, {"checkout", "-q", "main"});
    commitFile(repo, "my file.txt", "ours\n", "this side");
    EXPECT_NE(gitStatus(repo, {"merge", "other"}), 0);
    // The name with a blank comes back whole, as bytes, from the default limits.
    EXPECT_EQ(conflictedFiles(repo, GitTimeLimits{}), QList<QByteArray>{"my file.txt"});
    git(repo, {"merge", "--abort"});
    // After the abort the answer is present but empty, unlike the failing case below.
    EXPECT_EQ(conflictedFiles(repo, GitTimeLimits{}), QList<QByteArray>{});
    // Where git cannot tell, the answer is none, never an empty list.
    EXPECT_FALSE(conflictedFiles(box.path("no-such-folder"), GitTimeLimits{}));
}
