// What the panel says of a repository in an unusual state: an operation under way, a detached HEAD,
// a file staged and changed again, folders where no tracking may be offered, and the reader's list
// against git's own porcelain on the repositories people really have.
#include "GitPanelViewTestSupport.h"
#include "GitTestSupport.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelModel.h"
#include "git/GitReader.h"
#include "git/GitRowText.h"
#include "git/RepositorySnapshot.h"
#include "support/GitPanelViewTestAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

// git's list as "status --porcelain=v2 -z" gives it, by path: each entry a line, a rename's with its
// old path after " <- " and without its similarity score (git and the reader each measure it their
// own way; the letter stays).
std::map<QByteArray, QByteArray> porcelainLines(const QByteArray& z) {
    std::map<QByteArray, QByteArray> lines;
    const QList<QByteArray> fields = z.split('\0');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QByteArray& f = fields[i];
        if (f.isEmpty() || f.startsWith("# ")) continue;
        const int pathField = f[0] == '1' ? 8 : f[0] == '2' ? 9 : f[0] == 'u' ? 10 : 1;
        qsizetype at = 0;
        for (int k = 0; k < pathField && at >= 0; ++k) at = f.indexOf(' ', at) + 1;
        const QByteArray path = f.mid(at);
        QByteArray line = f;
        if (f[0] == '2' && i + 1 < fields.size()) {
            QList<QByteArray> parts = f.left(at - 1).split(' ');
            parts.last().truncate(1);
            line = parts.join(' ') + ' ' + path + " <- " + fields[++i];
        }
        lines[path] = line;
    }
    return lines;
}

QByteArray gitPorcelain(const QString& folder) {
    QProcess gitItself;
    gitItself.setWorkingDirectory(folder);
    gitItself.start("git", {"status", "--porcelain=v2", "-z"});
    EXPECT_TRUE(gitItself.waitForFinished(120000));
    return gitItself.readAllStandardOutput();
}

void addSubmodule(const QString& repo, const QString& module, const QString& path) {
    git(repo, {"-c", "protocol.file.allow=always", "submodule", "add", "-q", module, path});
}

// A socket bound at `path`, as a server leaves one; closed at once, the file stays. Bound through
// its folder's descriptor, so that a path longer than a socket address holds (a long TMPDIR) still
// gets its socket where the repository needs it.
void makeSocket(const QString& path) {
    const QFileInfo info(path);
    const int folder =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0) << path.toStdString();
    const QByteArray name =
        "/proc/self/fd/" + QByteArray::number(folder) + "/" + QFile::encodeName(info.fileName());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(name.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path.toStdString();
    ::close(fd);
    ::close(folder);
}

// `depth` folders "a" one inside the other under `root`/deep, with a file at the bottom: deeper than
// the longest path the system takes, so made and removed one folder at a time.
class DeepFolders {
public:
    DeepFolders(const QString& root, int depth) : root_(QFile::encodeName(root + "/deep")), depth_(depth) {
        ::mkdir(root_.constData(), 0755);
        int fd = ::open(root_.constData(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < depth_ && fd >= 0; ++i) {
            ::mkdirat(fd, "a", 0755);
            const int next = ::openat(fd, "a", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        if (fd >= 0) ::close(::openat(fd, "f", O_WRONLY | O_CREAT, 0644));
        ::close(fd);
    }
    ~DeepFolders() {
        int fd = ::open(root_.constData(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < depth_ && fd >= 0; ++i) {
            const int next = ::openat(fd, "a", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        if (fd < 0) return;
        ::unlinkat(fd, "f", 0);
        for (int i = 0; i < depth_; ++i) {
            const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = up;
            ::unlinkat(fd, "a", AT_REMOVEDIR);
        }
        ::close(fd);
    }

private:
    QByteArray root_;
    int depth_;
};

// Sets a file's time a minute back: git (and the reader) must then look at what it holds.
void touchBack(const QString& path) {
    const timespec times[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A clean filter of the shape of git-lfs or git-crypt ("*.cfg filter=redact"), and `files` holding
// what it changes, committed through it with everything else in the work tree.
void commitFiltered(const QString& repo, const QStringList& files) {
    git(repo, {"config", "filter.redact.clean", "sed s/SECRET/REDACTED/"});
    writeFile(repo + "/.gitattributes", "*.cfg filter=redact\n");
    for (const QString& file : files) writeFile(repo + "/" + file, "pw=SECRET\n");
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "filtered"});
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

// A file's diff is git's, or says why the reader cannot make it as git would: never the content git
// would not compare (a filter's input), a deletion for a file too large to read, or a FIFO.
TEST(RepositoryStates, ADiffTheReaderCannotMakeAsGitWouldSaysWhy) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    writeFile(repo + "/huge.bin", "small\n");
    writeFile(repo + "/fifo.txt", "was a file\n");
    writeFile(repo + "/old.txt", "one\ntwo\nthree\nfour\n");
    commitFiltered(repo, {"touched.cfg", "grown.cfg"});
    touchBack(repo + "/touched.cfg");
    writeFile(repo + "/grown.cfg", "pw=SECRET2\n");
    QFile huge(repo + "/huge.bin");
    ASSERT_TRUE(huge.open(QIODevice::ReadWrite) && huge.resize(qint64(2) << 30));
    huge.close();
    QFile::remove(repo + "/fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(repo + "/fifo.txt").constData(), 0644), 0);
    git(repo, {"mv", "old.txt", "new.txt"});

    GitPanelModel model;
    model.startRefreshing(repo);
    ASSERT_TRUE(waitFor([&] { return !model.awaitingStatus() && !model.isRefreshing(); }, 30000));
    const auto diffOf = [&](const QByteArray& path) {
        for (const GitFileEntry& e : model.fileEntries()) {
            if (e.path != path) continue;
            QString diff;
            model.loadDiff(e, [&](const QString& d) { diff = d; });
            EXPECT_TRUE(waitFor([&] { return !diff.isEmpty(); }, 30000));
            return diff;
        }
        ADD_FAILURE() << "no row for " << path.toStdString();
        return QString();
    };
    struct Case {
        QByteArray path;
        QString said;    // what the diff is
        QString notSaid; // what it must not show
    };
    const Case cases[] = {
        {"touched.cfg", "may have changed: its filter was not run", "SECRET"},
        {"grown.cfg", "may have changed: its filter was not run", "SECRET"},
        {"huge.bin", "too large to compare", "-small"},
        {"fifo.txt", "not a regular file: there is no content to compare", "-was a file"},
        {"new.txt", "rename from old.txt", "+one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString diff = diffOf(c.path);
        EXPECT_TRUE(diff.contains(c.said)) << diff.toStdString();
        EXPECT_FALSE(diff.contains(c.notSaid)) << diff.toStdString();
    }
    QFile::remove(repo + "/huge.bin");
}

// A file of git's own that is not a file or cannot be read is named with why, never read as absent:
// the branch is not taken as unborn, the repository not as none, and no button is offered whose
// meaning depends on it (no Start Tracking inside it, no Save on a list read without it).
TEST(RepositoryStates, AFileOfGitsOwnThatCannotBeReadIsNamedAndNothingIsOffered) {
    Sandbox box;
    struct Case {
        const char* file; // from the work tree's top level
        bool folder;      // a folder where the file was, else a FIFO
        QString said;
        bool excludes = false; // the file is named as "core.excludesFile"
    };
    const Case cases[] = {
        {".git/packed-refs", false, ".git/packed-refs is a FIFO, not a file"},
        {".git/HEAD", false, ".git/HEAD is a FIFO, not a file"},
        {".git/HEAD", true, ".git/HEAD is a folder, not a file"},
        {".git/config", false, ".git/config is a FIFO, not a file"},
        {".git/index", false, ".git/index is a FIFO, not a file"},
        {".git/refs/heads/main", false, ".git/refs/heads/main is a FIFO, not a file"},
        {".git/info/exclude", false, ".git/info/exclude is a FIFO, not a file"},
        // What says which files are ignored: read as empty, an ignored file would be listed as new.
        {".gitignore", false, ".gitignore is a FIFO, not a file"},
        {"my-excludes", false, "my-excludes is a FIFO, not a file", true},
    };
    auto panel = makePanel();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        const QString repo = makeRepo(box, QStringLiteral("own%1").arg(++n));
        writeFile(repo + "/a.txt", "a\n");
        writeFile(repo + "/ignored.log", "i\n");
        git(repo, {"add", "a.txt"});
        git(repo, {"pack-refs", "--all"});
        if (c.excludes) git(repo, {"config", "core.excludesFile", repo + "/" + c.file});
        const QString file = repo + "/" + c.file;
        QFile::remove(file);
        QDir().mkpath(QFileInfo(file).path());
        if (c.folder)
            QDir().mkpath(file);
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        // From a folder inside the work tree too: the repository above is named, not passed over.
        QDir().mkpath(repo + "/sub");
        for (const QString& folder : {repo, repo + "/sub"}) {
            ASSERT_TRUE(showFolder(*panel, folder));
            EXPECT_FALSE(panel->model().isGitRepo());
            // One line says what is not shown and why; nothing left hanging after a colon.
            EXPECT_EQ(internals(*panel).statusLabel()->text(), "⚠  This repository is not shown: " + c.said);
            EXPECT_TRUE(internals(*panel).noRepoCard()->isHidden());
            EXPECT_TRUE(internals(*panel).noRepoInitBtn()->isHidden());
            EXPECT_TRUE(internals(*panel).commitCard()->isHidden());
            EXPECT_TRUE(internals(*panel).filesCard()->isHidden());
            EXPECT_FALSE(internals(*panel).statusLabel()->text().contains("Permission denied"));
        }
        // A press that reached the action would not make a repository inside this one.
        panel->actions().initRepoClicked();
        QTest::qWait(100);
        EXPECT_FALSE(QFileInfo::exists(repo + "/sub/.git"));
    }
}

// The reader's list is git's own ("status --porcelain=v2"), field for field, on the repositories
// people have: renames, copies, conflicts, submodules and what changed inside them, sparse
// checkouts, linked work trees, split indexes, odd names, what stands where a file was, folders
// nested thousands deep. Where the reader cannot know what git knows without running a program or
// reading past its bound, the path is left out of the list and its row says so in words; where it
// cannot read a repository at all it says so instead of listing.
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
        // The rows the reader cannot tell, with the words each says.
        std::map<QByteArray, QString> unknown = {};
    };
    const QString module = makeRepo(box, "submodule-source");
    const QString nestedModule = makeRepo(box, "nested-module");
    addSubmodule(nestedModule, module, "inner");
    git(nestedModule, {"commit", "-q", "-m", "inner"});
    std::optional<DeepFolders> deep;
    ByteNamedFiles byteNamed;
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
        {"intent to add, renamed in the work tree",
         [](const QString& r) {
             QFile::rename(r + "/big.txt", r + "/moved.txt");
             writeFile(r + "/moved.txt", "line1\nline2\nline3\nline4\nline5\nline6\nmore\n");
             QFile::rename(r + "/d/x.txt", r + "/x-exact.txt");
             git(r, {"add", "-N", "moved.txt", "x-exact.txt"});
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
         [&](const QString& r) {
             writeFile(r + "/sp ace\ttab\nnl", "x");
             writeFile(r + "/caf\u00e9", "y");
             writeFile(QFile::decodeName("bad\xff").prepend(r + "/"), "z");
             // A name that is not UTF-8 at all, made from its bytes.
             byteNamed.write(QFile::encodeName(r) + "/latin\xe9.log", "l");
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
        {"clean filter, touched",
         [](const QString& r) {
             commitFiltered(r, {"app.cfg"});
             touchBack(r + "/app.cfg");
             return r;
         },
         {{"app.cfg", "may have changed: its filter was not run"}}},
        {"clean filter, another size",
         [](const QString& r) {
             commitFiltered(r, {"app.cfg"});
             writeFile(r + "/app.cfg", "pw=SECRET2\n");
             return r;
         }},
        {"working-tree encoding",
         [](const QString& r) {
             writeFile(r + "/.gitattributes", "*.u16 working-tree-encoding=UTF-16\n");
             writeFile(r + "/a.u16", QByteArray("\xff\xfeh\0i\0\n\0", 8));
             git(r, {"add", "-A"});
             git(r, {"commit", "-q", "-m", "utf-16"});
             touchBack(r + "/a.u16");
             return r;
         },
         {{"a.u16", "may have changed: its encoding was not converted"}}},
        {"changes inside submodules",
         [&](const QString& r) {
             for (const char* name : {"sb", "sc", "sd", "all", "dirty", "untracked", "nest", "gone"})
                 addSubmodule(r, module, name);
             addSubmodule(r, nestedModule, "nest2");
             git(r, {"config", "-f", ".gitmodules", "submodule.all.ignore", "all"});
             git(r, {"config", "-f", ".gitmodules", "submodule.dirty.ignore", "dirty"});
             git(r, {"config", "submodule.untracked.ignore", "untracked"});
             git(r, {"add", ".gitmodules"});
             git(r, {"commit", "-q", "-m", "submodules"});
             git(r + "/nest2", {"-c", "protocol.file.allow=always", "submodule", "update", "-q", "--init"});
             writeFile(r + "/sb/README.md", "edited\n");
             writeFile(r + "/sc/new.txt", "new\n");
             commitFile(r + "/sd", "later.txt", "l\n", "later");
             git(r, {"add", "sd"});
             writeFile(r + "/sd/README.md", "edited after\n");
             for (const char* name : {"all", "dirty", "untracked"})
                 writeFile(r + "/" + name + "/README.md", "x\n");
             writeFile(r + "/untracked/u.txt", "u\n");
             writeFile(r + "/nest2/inner/u.txt", "u\n");
             QDir(r + "/gone").removeRecursively();
             // A repository added as it is, with no ".gitmodules" entry.
             const QString embedded = r + "/embedded";
             QDir().mkpath(embedded);
             git(embedded, {"init", "-q"});
             commitFile(embedded, "e.txt", "e\n", "e");
             git(r, {"add", "embedded"});
             git(r, {"commit", "-q", "-m", "embedded"});
             writeFile(embedded + "/e.txt", "changed\n");
             return r;
         }},
        {"submodules not checked out",
         [&](const QString& r) {
             addSubmodule(r, module, "sm");
             git(r, {"commit", "-q", "-m", "sm"});
             const QString clone = r + "-clone";
             git(r, {"clone", "-q", r, clone});
             return clone;
         }},
        {"added then deleted",
         [](const QString& r) {
             writeFile(r + "/ad.txt", "a\n");
             git(r, {"add", "ad.txt"});
             QFile::remove(r + "/ad.txt");
             return r;
         }},
        {"what stands where a file was",
         [](const QString& r) {
             QFile::remove(r + "/d/x.txt");
             EXPECT_EQ(::mkfifo(QFile::encodeName(r + "/d/x.txt").constData(), 0644), 0);
             QFile::remove(r + "/d/y.txt");
             makeSocket(r + "/d/y.txt");
             // A device takes the privilege to make one; CI runs as root.
             if (::geteuid() == 0) {
                 QFile::remove(r + "/big.txt");
                 EXPECT_EQ(
                     ::mknod(QFile::encodeName(r + "/big.txt").constData(), S_IFCHR | 0644, makedev(1, 3)),
                     0);
             }
             QFile::remove(r + "/README.md");
             QDir().mkpath(r + "/README.md");
             writeFile(r + "/README.md/inside", "i\n");
             EXPECT_EQ(::mkfifo(QFile::encodeName(r + "/untracked-fifo").constData(), 0644), 0);
             return r;
         }},
        {"split index",
         [](const QString& r) {
             git(r, {"update-index", "--split-index"});
             writeFile(r + "/README.md", "m\n");
             writeFile(r + "/n.txt", "n\n");
             git(r, {"add", "n.txt"});
             git(r, {"rm", "-q", "--cached", "d/y.txt"});
             writeFile(r + "/d/x.txt", "staged\n");
             git(r, {"add", "d/x.txt"});
             writeFile(r + "/d/x.txt", "and changed again\n");
             return r;
         }},
        {"split index of the fourth format, split twice",
         [](const QString& r) {
             git(r, {"update-index", "--index-version", "4", "--split-index"});
             writeFile(r + "/d/x.txt", "1\n");
             git(r, {"add", "d/x.txt"});
             git(r, {"update-index", "--split-index"});
             writeFile(r + "/d/x.txt", "2\n");
             git(r, {"add", "d/x.txt"});
             git(r, {"rm", "-q", "--cached", "big.txt"});
             writeFile(r + "/q.txt", "q\n");
             git(r, {"add", "q.txt"});
             return r;
         }},
        {"3,000 nested folders",
         [&](const QString& r) {
             deep.emplace(r, 3000);
             writeFile(r + "/README.md", "m\n");
             QDir().mkpath(r + "/shallow/a");
             writeFile(r + "/shallow/a/f", "f\n");
             return r;
         }},
        {"150 nested folders, all untracked files listed",
         [&](const QString& r) {
             deep.reset();
             deep.emplace(r, 150);
             git(r, {"config", "status.showUntrackedFiles", "all"});
             writeFile(r + "/d/x.txt", "m\n");
             QDir().mkpath(r + "/u/v");
             writeFile(r + "/u/v/f", "f\n");
             git(r + "/u", {"init", "-q", "nested"});
             return r;
         }},
        {"untracked folders: empty, ignored, repositories",
         [](const QString& r) {
             QDir().mkpath(r + "/empty/x");
             QDir().mkpath(r + "/only-ignored");
             writeFile(r + "/only-ignored/i.log", "i\n");
             writeFile(r + "/.gitignore", "*.log\n");
             QDir().mkpath(r + "/holds/a/b");
             git(r + "/holds/a/b", {"init", "-q"});
             return r;
         }},
        {"a large file touched",
         [](const QString& r) {
             QFile big(r + "/large.bin");
             EXPECT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64(300) << 20));
             big.close();
             git(r, {"add", "large.bin"});
             git(r, {"commit", "-q", "-m", "large"});
             touchBack(r + "/large.bin");
             return r;
         },
         {{"large.bin", "too large to compare"}}},
        {"2 GB sparse files, one tracked and grown, one new",
         [](const QString& r) {
             for (const QString& name : {QStringLiteral("big.txt"), QStringLiteral("new.bin")}) {
                 QFile f(r + "/" + name);
                 EXPECT_TRUE(f.open(QIODevice::ReadWrite) && f.resize(qint64(2) << 30));
             }
             return r;
         }},
        {"assume unchanged and skip worktree",
         [](const QString& r) {
             git(r, {"update-index", "--assume-unchanged", "README.md"});
             writeFile(r + "/README.md", "c\n");
             git(r, {"update-index", "--skip-worktree", "d/x.txt"});
             QFile::remove(r + "/d/x.txt");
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
        // The reader first: git's status writes what it learns of the files into the index.
        const gitreader::ReaderRun run = gitreader::look(gitreader::Look::snapshot, folder, GitTimeLimits{});
        const RepositorySnapshot snapshot = takeRepositorySnapshot(folder, GitTimeLimits{});
        std::map<QByteArray, QByteArray> expected = porcelainLines(gitPorcelain(folder));
        ASSERT_TRUE(run.answer) << run.error.toStdString();
        ASSERT_TRUE(run.answer->status) << run.answer->statusError.toStdString();
        // What the reader cannot tell, git could: it is said instead, and the index's letter is git's.
        std::map<QByteArray, QString> unknown;
        for (const GitFileEntry& e : snapshot.entries)
            if (e.unknown) unknown[e.path] = unknownText(*e.unknown);
        EXPECT_EQ(unknown, c.unknown);
        for (const ReaderAnswer::Unknown& u : run.answer->unknown) {
            const auto it = expected.find(u.path);
            const char x = it == expected.end() ? '.' : it->second[2];
            EXPECT_EQ(u.x, x) << u.path.toStdString();
            if (it != expected.end()) expected.erase(it);
        }
        const std::map<QByteArray, QByteArray> listed = porcelainLines(*run.answer->status);
        EXPECT_EQ(listed, expected);
        // Each row names its file, a rename as the name it had and the one it has.
        for (const GitFileEntry& e : snapshot.entries) {
            if (e.origPath.isEmpty()) continue;
            EXPECT_EQ(entryName(e), displayPath(e.origPath) + " → " + displayPath(e.path));
        }
    }
    deep.reset();

    // A link where a submodule was, to a repository with changes of its own: git refuses to list
    // (it does not follow it); the reader says what stands there and does not look into it.
    const QString linked = fresh("linked");
    addSubmodule(linked, module, "sm");
    git(linked, {"commit", "-q", "-m", "sm"});
    const QString elsewhere = makeRepo(box, "elsewhere");
    writeFile(elsewhere + "/README.md", "changed there\n");
    QDir(linked + "/sm").removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, linked + "/sm"));
    const gitreader::ReaderRun linkRun = gitreader::look(gitreader::Look::snapshot, linked, GitTimeLimits{});
    ASSERT_TRUE(linkRun.answer && linkRun.answer->status) << linkRun.error.toStdString();
    const std::map<QByteArray, QByteArray> linkListed = porcelainLines(*linkRun.answer->status);
    ASSERT_EQ(linkListed.size(), 1u);
    EXPECT_TRUE(linkListed.begin()->second.startsWith("1 .T S... 160000 160000 120000 "))
        << linkListed.begin()->second.toStdString();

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
    EXPECT_TRUE(internals(*panel).statusLabel()->text().startsWith("⚠  This repository is not shown: "));
    EXPECT_TRUE(internals(*panel).statusLabel()->text().contains("objectformat"));
    EXPECT_TRUE(internals(*panel).noRepoInitBtn()->isHidden());
}
