// What the panel says of a repository in an unusual state: an operation under way, a detached HEAD,
// a file staged and changed again, folders where no tracking may be offered, and the reader's list
// against git's own porcelain on the repositories people really have.
#include "GitPanelViewTestSupport.h"
#include "GitTestSupport.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelModel.h"
#include "git/GitReader.h"
#include "support/GitPanelViewTestAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace gittest;

namespace {

// A repository whose branch "other" changes a.txt where "main" does too.
QString divergedRepo(const Sandbox& box, const QString& name) {
    const QString repo = makeRepo(box, name);
    commitFile(repo, "a.txt", "base\n", "base");
    git(repo, {"checkout", "-q", "-b", "other"});
    commitFile(repo, "a.txt", "theirs\n", "theirs");
    git(repo, {"checkout", "-q", "main"});
    commitFile(repo, "a.txt", "ours\n", "ours");
    return repo;
}

} // namespace

TEST(RepositoryStates, AnOperationUnderWayIsSaidBeforeTheCount) {
    Sandbox box;
    struct Case {
        const char* name;
        QStringList command; // what leaves it under way (and fails on the conflict)
        QString said;
    };
    const Case cases[] = {
        {"merge", {"merge", "-q", "other"}, "Merge in progress"},
        {"rebase", {"rebase", "-q", "other"}, "Rebase in progress"},
        {"cherry-pick", {"cherry-pick", "other"}, "Cherry-pick in progress"},
        {"revert", {"revert", "--no-edit", "HEAD~1"}, "Revert in progress"},
        {"bisect", {"bisect", "start", "HEAD", "HEAD~2"}, "Bisect in progress"},
    };
    auto panel = makePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString repo = divergedRepo(box, c.name);
        gitStatus(repo, c.command);
        ASSERT_TRUE(showFolder(*panel, repo));
        EXPECT_TRUE(internals(*panel).statusLabel()->text().startsWith(c.said + " · "))
            << internals(*panel).statusLabel()->text().toStdString();
    }
}

TEST(RepositoryStates, ADetachedHeadSaysWhereItIsAndUploadSaysWhyItCannot) {
    Sandbox box;
    const QString repo = makeClonedRepo(box, "r");
    commitFile(repo, "b.txt", "b", "second");
    git(repo, {"checkout", "-q", "--detach", "HEAD~1"});
    const QString id = git(repo, {"rev-parse", "--short", "HEAD"});
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    EXPECT_EQ(internals(*panel).branchBadge()->text(), " detached at " + id + " ");
    const QString remoteBefore = git(repo, {"for-each-ref", "refs/remotes"});
    panel->actions().uploadClicked();
    // Past the door that reads the repository at the press.
    ASSERT_TRUE(waitFor([&] { return !panel->actions().gitBusy(); }));
    EXPECT_EQ(internals(*panel).feedbackLabel()->text(),
              "Not on a branch (detached at " + id + "): check out a branch to upload");
    EXPECT_EQ(git(repo, {"for-each-ref", "refs/remotes"}), remoteBefore) << "nothing was pushed";
}

TEST(RepositoryStates, AFileStagedAndChangedAgainShowsBothHalves) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    writeFile(repo + "/README.md", "staged line\n");
    git(repo, {"add", "README.md"});
    writeFile(repo + "/README.md", "staged line\nunstaged line\n");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    ASSERT_EQ(panel->model().fileEntries().size(), 1u);
    QString diff;
    panel->model().loadDiff(panel->model().fileEntries()[0], [&](const QString& d) { diff = d; });
    ASSERT_TRUE(waitFor([&] { return !diff.isEmpty(); }));
    const qsizetype staged = diff.indexOf("── Staged ──"), unstaged = diff.indexOf("── Not staged ──");
    ASSERT_GE(staged, 0) << diff.toStdString();
    ASSERT_GT(unstaged, staged) << diff.toStdString();
    EXPECT_TRUE(diff.mid(staged, unstaged - staged).contains("-hello\n+staged line"));
    EXPECT_TRUE(diff.mid(unstaged).contains(" staged line\n+unstaged line"));
}

TEST(RepositoryStates, NoTrackingIsOfferedInABareRepositoryItsGitFolderOrAnotherUsersRepository) {
    Sandbox box;
    const QString bare = box.path("bare.git");
    git(box.path(""), {"init", "-q", "--bare", bare});
    const QString repo = makeRepo(box, "mine");
    QDir().mkpath(box.path("plain"));
    struct Case {
        QString folder;
        QString title;
        bool offered;
    };
    std::vector<Case> cases{
        {box.path("plain"), "No project tracking yet", true},
        {bare, "Bare repository — it has no work tree to show", false},
        {bare + "/refs", "Bare repository — it has no work tree to show", false},
        {repo + "/.git", "Inside the repository's own .git folder", false},
        {repo + "/.git/refs/heads", "Inside the repository's own .git folder", false},
    };
    // Another user's repository: git refuses to read it for this one (the test runs as root in CI,
    // which may hand a repository to "nobody").
    if (::geteuid() == 0) {
        if (const passwd* nobody = ::getpwnam("nobody")) {
            const QString theirs = makeRepo(box, "theirs");
            QProcess::execute("chown", {"-R", QString::number(nobody->pw_uid), theirs});
            cases.push_back(
                {theirs, "Repository owned by another user — git does not read it for you", false});
        }
    }
    auto panel = makePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        ASSERT_TRUE(showFolder(*panel, c.folder));
        EXPECT_FALSE(panel->model().isGitRepo());
        EXPECT_EQ(internals(*panel).noRepoCard()->isHidden(), !c.offered);
        EXPECT_EQ(internals(*panel).noRepoTitleLabel()->text(), c.title);
        EXPECT_EQ(internals(*panel).statusLabel()->text(),
                  c.offered ? "No tracking — start it with the button" : c.title);
        EXPECT_EQ(internals(*panel).noRepoInitBtn()->isHidden(), !c.offered);
        // Even a press that reached the action would not make a repository inside this one.
        const QStringList before = QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden);
        panel->actions().initRepoClicked();
        QTest::qWait(100);
        if (!c.offered) {
            EXPECT_EQ(QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden), before);
        }
    }
}

// The reader's list is git's own, byte for byte, on the repositories people have: renames, copies,
// conflicts, submodules, sparse checkouts, linked work trees, odd names; and where the reader
// cannot read a repository it says so instead of listing.
TEST(RepositoryStates, TheListIsGitsOwnPorcelain) {
    Sandbox box;
    const auto fresh = [&](const QString& name) {
        const QString repo = makeRepo(box, name);
        QDir().mkpath(repo + "/d");
        writeFile(repo + "/d/x.txt", "x\n");
        writeFile(repo + "/d/y.txt", "y\n");
        writeFile(repo + "/big.txt", "line1\nline2\nline3\nline4\nline5\nline6\n");
        git(repo, {"add", "-A"});
        git(repo, {"commit", "-q", "-m", "base"});
        return repo;
    };
    struct Case {
        const char* name;
        std::function<QString(const QString& repo)> setUp; // the folder to look at
    };
    const Case cases[] = {
        {"changes of every kind",
         [](const QString& r) {
             writeFile(r + "/README.md", "m\n");
             writeFile(r + "/d/x.txt", "s\n");
             git(r, {"add", "d/x.txt"});
             writeFile(r + "/d/x.txt", "s2\n");
             QFile::remove(r + "/d/y.txt");
             writeFile(r + "/new.txt", "n\n");
             QDir().mkpath(r + "/untracked/deep");
             writeFile(r + "/untracked/deep/f", "u\n");
             QDir().mkpath(r + "/empty");
             QDir().mkpath(r + "/ignored");
             writeFile(r + "/ignored/i.log", "i\n");
             writeFile(r + "/.gitignore", "*.log\n");
             return r;
         }},
        {"rename and change",
         [](const QString& r) {
             git(r, {"mv", "big.txt", "moved.txt"});
             writeFile(r + "/moved.txt", "line1\nline2\nline3\nline4\nline5\nline6\nmore\n");
             return r;
         }},
        {"copies",
         [](const QString& r) {
             QFile::copy(r + "/big.txt", r + "/copy.txt");
             writeFile(r + "/big.txt", "line1\nline2\nline3\nline4\nline5\nline6\nz\n");
             git(r, {"add", "-A"});
             git(r, {"config", "status.renames", "copies"});
             return r;
         }},
        {"renames off",
         [](const QString& r) {
             git(r, {"mv", "big.txt", "moved.txt"});
             git(r, {"config", "status.renames", "false"});
             return r;
         }},
        {"type change and mode",
         [](const QString& r) {
             QFile::remove(r + "/README.md");
             QFile::link("d", r + "/README.md");
             QFile::setPermissions(r + "/big.txt", QFile::permissions(r + "/big.txt") | QFile::ExeOwner);
             return r;
         }},
        {"intent to add",
         [](const QString& r) {
             writeFile(r + "/ita.txt", "n\n");
             git(r, {"add", "-N", "ita.txt"});
             return r;
         }},
        {"all untracked files",
         [](const QString& r) {
             QDir().mkpath(r + "/u/deep");
             writeFile(r + "/u/deep/f", "u\n");
             git(r, {"config", "status.showUntrackedFiles", "all"});
             return r;
         }},
        {"odd names",
         [](const QString& r) {
             writeFile(r + "/sp ace\ttab\nnl", "x");
             writeFile(r + "/caf\u00e9", "y");
             writeFile(QFile::decodeName("bad\xff").prepend(r + "/"), "z");
             writeFile(r + "/-dash", "q");
             return r;
         }},
        {"conflicts",
         [](const QString& r) {
             git(r, {"checkout", "-q", "-b", "other"});
             writeFile(r + "/README.md", "theirs\n");
             writeFile(r + "/d/x.txt", "t\n");
             git(r, {"rm", "-q", "d/y.txt"});
             writeFile(r + "/both.txt", "both1\n");
             git(r, {"add", "-A"});
             git(r, {"commit", "-q", "-m", "other"});
             git(r, {"checkout", "-q", "main"});
             writeFile(r + "/README.md", "ours\n");
             writeFile(r + "/d/y.txt", "o\n");
             git(r, {"rm", "-q", "d/x.txt"});
             writeFile(r + "/both.txt", "both2\n");
             git(r, {"add", "-A"});
             git(r, {"commit", "-q", "-m", "ours"});
             gitStatus(r, {"merge", "other"});
             return r;
         }},
        {"submodule moved and dirty",
         [&](const QString& r) {
             const QString module = makeRepo(box, "module");
             git(r, {"-c", "protocol.file.allow=always", "submodule", "add", "-q", module, "sm"});
             git(r, {"commit", "-q", "-m", "sm"});
             commitFile(module, "later.txt", "l\n", "later");
             git(r + "/sm", {"-c", "protocol.file.allow=always", "pull", "-q", "origin", "main"});
             writeFile(r + "/sm/README.md", "dirty\n");
             return r;
         }},
        {"sparse checkout",
         [](const QString& r) {
             git(r, {"sparse-checkout", "set", "d"});
             writeFile(r + "/d/x.txt", "q\n");
             return r;
         }},
        {"linked work tree",
         [&](const QString& r) {
             const QString linked = box.path(QFileInfo(r).fileName() + "-linked");
             git(r, {"worktree", "add", "-q", linked});
             writeFile(linked + "/README.md", "w\n");
             writeFile(linked + "/nn", "n\n");
             return linked + "/d";
         }},
        {"unborn branch",
         [](const QString& r) {
             QDir(r + "/.git").removeRecursively();
             git(r, {"init", "-q"});
             git(r, {"add", "README.md"});
             return r;
         }},
        {"autocrlf",
         [](const QString& r) {
             git(r, {"config", "core.autocrlf", "true"});
             writeFile(r + "/crlf.txt", "a\r\nb\r\n");
             git(r, {"add", "crlf.txt"});
             git(r, {"commit", "-q", "-m", "crlf"});
             writeFile(r + "/crlf.txt", "a\r\nb\r\n");
             return r;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = c.setUp(fresh(QStringLiteral("porcelain%1").arg(++n)));
        QProcess gitItself;
        gitItself.setWorkingDirectory(folder);
        gitItself.start("git", {"status", "--porcelain=v1", "-z", "--ignore-submodules=dirty"});
        ASSERT_TRUE(gitItself.waitForFinished(60000));
        const QByteArray expected = gitItself.readAllStandardOutput();
        const gitreader::ReaderRun run = gitreader::look(gitreader::Look::snapshot, folder, GitTimeLimits{});
        ASSERT_TRUE(run.answer) << run.error.toStdString();
        ASSERT_TRUE(run.answer->status) << run.answer->statusError.toStdString();
        EXPECT_EQ(run.answer->status->toStdString(), expected.toStdString());
    }

    // A format the reader does not know: no list, and why.
    const QString sparseIndex = fresh("sparse-index");
    git(sparseIndex, {"sparse-checkout", "init", "--cone", "--sparse-index"});
    git(sparseIndex, {"sparse-checkout", "set", "d"});
    const QString sha256 = box.path("sha256");
    git(box.path(""), {"init", "-q", "--object-format=sha256", sha256});
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, sparseIndex));
    EXPECT_TRUE(internals(*panel).statusLabel()->text().startsWith("⚠  Files not shown: "));
    EXPECT_TRUE(internals(*panel).statusLabel()->text().contains("sdir"));
    ASSERT_TRUE(showFolder(*panel, sha256));
    EXPECT_EQ(internals(*panel).noRepoTitleLabel()->text(), "This repository is not shown:");
    EXPECT_TRUE(internals(*panel).noRepoSubLabel()->text().contains("objectformat"));
    EXPECT_TRUE(internals(*panel).noRepoInitBtn()->isHidden());
}
