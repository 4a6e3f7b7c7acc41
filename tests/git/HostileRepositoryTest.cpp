// The corpus of hostile repositories: one per way a repository's own files can make git run a
// program, each program leaving a marker file. Every case is first shown to fire: the same git the
// user's own shell runs leaves its marker (so the corpus cannot go stale when git changes). Then
// the panel looks at it every way it does on its own: a saved tab at start, a change of folder
// into it, timer refreshes, a click on every row (the submodule's row among them), and, once the
// user has worked with it in the panel, the background fetch. No marker may appear.
#include "GitPanelViewTestSupport.h"
#include "GitTestSupport.h"
#include "LocalHttpServer.h"
#include "git/GitIgnore.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelModel.h"
#include "git/GitPanelView.h"
#include "git/WorkedRepositories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gittest;

namespace {

class HostileRepository;

struct Case {
    const char* name;
    std::function<void(HostileRepository&, const QString& program)> setUp;
    // The user's own git that runs the program (in `Case::in`, else the repository), proving the
    // case hostile.
    QStringList trigger;
};

class HostileRepository : public ::testing::Test {
public:
    void SetUp() override {
        QDir().mkpath(markers());
        QDir().mkpath(bin());
        // A remote helper the configuration can name is looked up on PATH.
        qputenv("PATH", QFile::encodeName(bin()) + ':' + path_);
    }
    void TearDown() override {
        qputenv("PATH", path_);
        qunsetenv("GIT_EXTERNAL_DIFF");
    }

    // A clone with its upstream, a changed tracked file, a new one, attributes that name a filter
    // and a diff driver for both, and a submodule whose recorded commit has moved (a row of its own).
    void makeHostileRepo(int number) {
        const QString name = QStringLiteral("hostile%1").arg(number);
        repo = lookAt = makeClonedRepo(box, name, &bare);
        other = cloneOf(box, bare, name + "-other");
        // Work the background fetch brings, so that it updates a reference.
        pushFile(other, "theirs.txt", "t\n", "theirs");
        const QString module = makeRepo(box, name + "-module");
        git(repo, {"-c", "protocol.file.allow=always", "submodule", "add", "-q", module, "sub"});
        commitFile(repo, "tracked.txt", "aaaa\n", "tracked");
        commitFile(module, "later.txt", "later\n", "later");
        git(repo + "/sub", {"-c", "protocol.file.allow=always", "pull", "-q", "origin", "main"});
        // The same size and a new time: status and diff must read it, through its filter.
        writeFile(repo + "/tracked.txt", "bbbb\n");
        writeFile(repo + "/sub/README.md", "dirty\n");
        writeFile(repo + "/new file.txt", "new\n");
        writeFile(repo + "/.gitattributes", "*.txt filter=evil diff=evil\n");
    }

    QString markers() const { return box.path("markers"); }
    QString bin() const { return box.path("bin"); }
    QStringList markersLeft() const { return QDir(markers()).entryList(QDir::Files); }

    // An executable that leaves `marker` and passes its input through, as a filter would. Its file
    // name holds no blank, so that configurations run through a shell name it whole.
    QString program(const QString& marker, const QString& name = {}) {
        const QString file =
            bin() + "/" + (name.isEmpty() ? QStringLiteral("program%1").arg(++programs) : name);
        writeFile(file, "#!/bin/sh\ntouch '" + QFile::encodeName(markers()) + "/" + marker.toUtf8() +
                            "'\nexec cat\n");
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }
    // Runs git as the user's own shell would, until it leaves a marker or ends; a remote that
    // waits for more (ssh, a filter's protocol) is cut off then.
    void trigger(const QStringList& args) {
        pushFile(other, QStringLiteral("later%1.txt").arg(programs), "l\n", "later"); // news to fetch
        runGitUntil(box, lookAt, args, [this] { return !markersLeft().isEmpty(); });
    }
    void config(const QString& key, const QString& value) { git(repo, {"config", key, value}); }
    void appendConfig(const QByteArray& bytes) {
        QFile f(repo + "/.git/config");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    }

    // Everything the panel does on its own with a repository, as a user meets it.
    void lookAtIt() {
        auto panel = makePanel();
        GitPanelModel& model = panel->model();
        model.fetchIntervalMs = model.idleFetchIntervalMs = 40;
        // A look may take seconds on a loaded machine (a configuration of 70 MB to read).
        constexpr int kLong = 300000;
        panel->startRefreshing(lookAt);
        ASSERT_TRUE(waitFor([&] { return !model.awaitingStatus(); }, kLong)) << "a saved tab at start";
        QDir().mkpath(box.path("elsewhere"));
        panel->updateCwd(box.path("elsewhere"));
        ASSERT_TRUE(waitFor([&] { return !model.awaitingStatus() && !model.isGitRepo(); }, kLong));
        panel->updateCwd(lookAt);
        ASSERT_TRUE(waitFor([&] { return !model.awaitingStatus() && model.shown().cwd == lookAt; }, kLong))
            << "a change of folder into it";
        int refreshes = 0;
        model.onUpdated = [&](const QString&) { ++refreshes; };
        // Commands ending in the terminal, one after another.
        const auto commandEnded = [&] {
            if (!model.isRefreshing()) panel->noteChange();
        };
        ASSERT_TRUE(waitFor([&] { return commandEnded(), refreshes >= 3; }, kLong)) << "refreshes on changes";
        // A copy: the rows may be replaced by a refresh while a diff is awaited.
        const auto entries = model.fileEntries();
        for (const GitFileEntry& entry : entries) {
            bool shown = false;
            model.loadDiff(entry, [&](const QString&) { shown = true; });
            ASSERT_TRUE(waitFor([&] { return shown; }, kLong)) << "a click on a row";
        }
        if (model.isGitRepo()) {
            // The user works with it in the panel: from now on it is fetched in the background.
            workedrepos::remember(model.shown().commonDir);
            const int before = refreshes;
            ASSERT_TRUE(waitFor(
                [&] { return commandEnded(), refreshes >= before + 2 && !model.isFetching(); }, kLong))
                << "the background fetch";
        }
        model.onUpdated = nullptr;
        panel->stopRefreshing();
        panel->updateCwd(QString());
        ASSERT_TRUE(waitFor([&] { return !model.isRefreshing() && !model.isFetching(); }, kLong));
    }

    void expectNoneRuns(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            makeHostileRepo(++repos);
            c.setUp(*this, program(c.name));
            if (!c.trigger.isEmpty()) {
                trigger(c.trigger);
                EXPECT_EQ(markersLeft().join(", ").toStdString(), c.name) << "the case is not hostile";
                for (const QString& marker : markersLeft()) QFile::remove(markers() + "/" + marker);
            }
            lookAtIt();
            EXPECT_EQ(markersLeft().join(", ").toStdString(), "") << "the panel ran the folder's program";
            for (const QString& marker : markersLeft()) QFile::remove(markers() + "/" + marker);
            TearDown();
            SetUp();
        }
    }

    Sandbox box;
    QString bare;
    QString repo;
    QString lookAt; // the folder the panel follows: the repository unless the case says otherwise
    QString other;
    int programs = 0;
    int repos = 0;
    QByteArray path_ = qgetenv("PATH");
};

const QStringList kFetch{"fetch", "origin"};
const QStringList kStatus{"status"};
const QStringList kDiff{"diff"};
const QStringList kRefUpdate{"update-ref", "refs/heads/x", "HEAD"};

} // namespace

TEST_F(HostileRepository, WorkTreeProgramsNeverRunFromThePanel) {
    expectNoneRuns({
        {"fsmonitor", [](HostileRepository& t, const QString& p) { t.config("core.fsmonitor", p); }, kStatus},
        {"clean filter", [](HostileRepository& t, const QString& p) { t.config("filter.evil.clean", p); },
         kStatus},
        {"process filter",
         [](HostileRepository& t, const QString& p) {
             t.config("filter.evil.process", p);
             t.config("filter.evil.required", "true");
         },
         kStatus},
        {"smudge filter",
         [](HostileRepository& t, const QString& p) { t.config("filter.evil.smudge", p); },
         {"checkout", "--", "tracked.txt"}},
        {"hooks path",
         [](HostileRepository& t, const QString& p) {
             QDir().mkpath(t.box.path("hooks"));
             QFile::copy(p, t.box.path("hooks/reference-transaction"));
             QFile::copy(p, t.box.path("hooks/post-index-change"));
             t.config("core.hooksPath", t.box.path("hooks"));
         },
         kRefUpdate},
        {"hooks folder",
         [](HostileRepository& t, const QString& p) {
             for (const char* hook : {"reference-transaction", "post-index-change", "pre-auto-gc"})
                 QFile::copy(p, t.repo + "/.git/hooks/" + hook);
         },
         kRefUpdate},
        {"pager and editor",
         [](HostileRepository& t, const QString& p) {
             for (const char* key :
                  {"core.pager", "pager.status", "pager.diff", "pager.log", "core.editor", "sequence.editor"})
                 t.config(key, p);
         },
         {}},
    });
}

TEST_F(HostileRepository, RemoteAndCredentialProgramsNeverRunFromTheBackgroundFetch) {
    LocalHttpServer wantsPassword;
    wantsPassword.handler = [](const LocalHttpServer::Request&) {
        return LocalHttpServer::Response{401, "no", {{"WWW-Authenticate", "Basic realm=\"x\""}}};
    };
    const QString passwordRemote = wantsPassword.url().toString() + "/r.git";
    expectNoneRuns({
        {"ssh command",
         [](HostileRepository& t, const QString& p) {
             t.config("remote.origin.url", "ssh://127.0.0.1:9/r.git");
             t.config("core.sshCommand", p);
         },
         kFetch},
        {"upload-pack",
         [](HostileRepository& t, const QString& p) { t.config("remote.origin.uploadpack", p); }, kFetch},
        {"ext remote",
         [](HostileRepository& t, const QString& p) {
             t.config("remote.origin.url", "ext::" + p);
             t.config("protocol.ext.allow", "always");
         },
         kFetch},
        {"ext remote by insteadOf",
         [](HostileRepository& t, const QString& p) {
             t.config("url.ext::" + p + " %S.insteadOf", t.bare);
             t.config("protocol.ext.allow", "always");
         },
         kFetch},
        {"remote helper",
         [](HostileRepository& t, const QString&) {
             t.program("remote helper", "git-remote-evil");
             t.config("remote.origin.vcs", "evil");
             t.config("protocol.evil.allow", "always");
         },
         kFetch},
        {"git proxy",
         [](HostileRepository& t, const QString& p) {
             t.config("remote.origin.url", "git://127.0.0.1:9/r.git");
             t.config("core.gitProxy", p);
         },
         kFetch},
        {"alternate refs",
         [](HostileRepository& t, const QString& p) {
             const QString alternate = t.box.path(QStringLiteral("alternate%1.git").arg(t.repos));
             git(t.box.path(""), {"init", "-q", "--bare", alternate});
             writeFile(t.repo + "/.git/objects/info/alternates", QFile::encodeName(alternate) + "/objects\n");
             t.config("core.alternateRefsCommand", p);
         },
         kFetch},
        {"credential helper",
         [&](HostileRepository& t, const QString& p) {
             t.config("remote.origin.url", passwordRemote);
             t.config("credential.helper", p);
         },
         kFetch},
        {"credential helper for the url",
         [&](HostileRepository& t, const QString& p) {
             t.config("remote.origin.url", passwordRemote);
             t.config("credential." + passwordRemote + ".helper", p);
         },
         kFetch},
        {"askpass",
         [&](HostileRepository& t, const QString& p) {
             t.config("remote.origin.url", passwordRemote);
             t.config("core.askPass", p);
         },
         kFetch},
    });
}

TEST_F(HostileRepository, DiffAndLogProgramsNeverRunFromTheRowsOrTheRefresh) {
    expectNoneRuns({
        {"external diff", [](HostileRepository& t, const QString& p) { t.config("diff.external", p); },
         kDiff},
        {"diff driver", [](HostileRepository& t, const QString& p) { t.config("diff.evil.command", p); },
         kDiff},
        {"textconv", [](HostileRepository& t, const QString& p) { t.config("diff.evil.textconv", p); },
         kDiff},
        {"signature check",
         [](HostileRepository& t, const QString& p) {
             // A commit that carries a signature, which "log.showSignature" has gpg.program check.
             const QString object = git(t.repo, {"cat-file", "commit", "HEAD"});
             const qsizetype body = object.indexOf("\n\n");
             const QString signedObject =
                 object.left(body) +
                 "\ngpgsig -----BEGIN PGP SIGNATURE-----\n \n x\n -----END PGP SIGNATURE-----" +
                 object.mid(body) + "\n";
             const QString file = t.box.path("signed-commit");
             writeFile(file, signedObject.toUtf8());
             git(t.repo, {"update-ref", "HEAD", git(t.repo, {"hash-object", "-t", "commit", "-w", file})});
             t.config("log.showSignature", "true");
             t.config("gpg.program", p);
         },
         {"log", "-1"}},
        {"the program environment",
         [](HostileRepository&, const QString& p) {
             // Exported in the shell that started the program; none of it reaches a look.
             qputenv("GIT_EXTERNAL_DIFF", QFile::encodeName(p));
         },
         kDiff},
    });
}

// The ways in that the hardened git of the panel's earlier versions missed.
TEST_F(HostileRepository, WaysPastASwitchListNeverRunFromThePanel) {
    expectNoneRuns({
        {"partial clone lazy fetch",
         [](HostileRepository& t, const QString& p) {
             t.config("core.repositoryformatversion", "1");
             t.config("extensions.partialClone", "origin");
             t.config("remote.origin.promisor", "true");
             t.config("remote.origin.uploadpack", p);
             // HEAD's tree, loose since the last commit, is gone: git fetches it lazily (once a
             // staged file has made the index's own copy of the trees out of date).
             git(t.repo, {"add", "new file.txt"});
             const QString tree = git(t.repo, {"rev-parse", "HEAD^{tree}"});
             ASSERT_TRUE(QFile::remove(t.repo + "/.git/objects/" + tree.left(2) + "/" + tree.mid(2)));
         },
         kStatus},
        {"filter named in bytes that are not UTF-8",
         [](HostileRepository& t, const QString& p) {
             t.appendConfig("[filter \"ev\xffil\"]\n\tclean = " + QFile::encodeName(p) + "\n");
             writeFile(t.repo + "/.git/info/attributes", "* filter=ev\xffil\n");
         },
         kStatus},
        {"submodule external diff",
         [](HostileRepository& t, const QString& p) {
             t.config("diff.submodule", "diff");
             git(t.repo + "/sub", {"config", "diff.external", p});
             git(t.repo + "/sub", {"config", "diff.evil.textconv", p});
         },
         kDiff},
    });
}

TEST_F(HostileRepository, AConfigurationTooLargeToReadInTimeRunsNothing) {
    expectNoneRuns({
        {"configuration too large to read in time",
         [](HostileRepository& t, const QString& p) {
             t.appendConfig("[branch \"x\"]\n\tdescription = " + QByteArray(65 << 20, 'x') + "\n");
             t.config("filter.evil.clean", p);
         },
         kStatus},
    });
}

// Ways in read off git's documentation: includes, worktrees, attributes, submodules, gitfiles.
TEST_F(HostileRepository, IncludedAndIndirectConfigurationsNeverRunFromThePanel) {
    expectNoneRuns({
        {"included configuration",
         [](HostileRepository& t, const QString& p) {
             writeFile(t.box.path("included"), "[core]\n\tfsmonitor = " + QFile::encodeName(p) + "\n");
             t.config("include.path", t.box.path("included"));
         },
         kStatus},
        {"conditionally included configuration",
         [](HostileRepository& t, const QString& p) {
             writeFile(t.box.path("included-if"),
                       "[filter \"evil\"]\n\tclean = " + QFile::encodeName(p) + "\n");
             t.config("includeIf.gitdir:" + t.repo + "/.git.path", t.box.path("included-if"));
         },
         kStatus},
        {"work tree configuration",
         [](HostileRepository& t, const QString& p) {
             t.config("extensions.worktreeConfig", "true");
             writeFile(t.repo + "/.git/config.worktree",
                       "[core]\n\tfsmonitor = " + QFile::encodeName(p) + "\n");
         },
         kStatus},
        {"linked work tree",
         [](HostileRepository& t, const QString& p) {
             const QString linked = t.box.path(QStringLiteral("linked%1").arg(t.repos));
             git(t.repo, {"worktree", "add", "-q", linked});
             writeFile(linked + "/tracked.txt", "cccc\n");
             writeFile(linked + "/.gitattributes", "*.txt filter=evil\n");
             t.config("extensions.worktreeConfig", "true");
             git(linked, {"config", "--worktree", "filter.evil.clean", p});
             t.lookAt = linked;
         },
         kStatus},
        {"attributes file named by the configuration",
         [](HostileRepository& t, const QString& p) {
             QFile::remove(t.repo + "/.gitattributes");
             writeFile(t.box.path("attributes"), "*.txt filter=elsewhere\n");
             t.config("core.attributesFile", t.box.path("attributes"));
             t.config("filter.elsewhere.clean", p);
         },
         kStatus},
        {"submodule fsmonitor",
         [](HostileRepository& t, const QString& p) {
             git(t.repo + "/sub", {"config", "core.fsmonitor", p});
         },
         kStatus},
        {"gitfile to a repository elsewhere",
         [](HostileRepository& t, const QString& p) {
             // A work tree whose ".git" is a file naming the repository's folder, anywhere.
             const QString tree = t.box.path(QStringLiteral("gitfile%1").arg(t.repos));
             const QString elsewhere = t.box.path(QStringLiteral("elsewhere%1.git").arg(t.repos));
             git(t.box.path(""), {"init", "-q", "--separate-git-dir=" + elsewhere, tree});
             commitFile(tree, "tracked.txt", "aaaa\n", "tracked");
             writeFile(tree + "/tracked.txt", "bbbb\n");
             git(tree, {"config", "core.fsmonitor", p});
             t.lookAt = tree;
         },
         kStatus},
    });
}

// "Add to .gitignore" writes a regular file of the work tree, and never through a link put there.
TEST(HostileRepositoryIgnore, AddingToGitignoreNeverWritesThroughALink) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    const QString outside = box.path("outside.txt");
    writeFile(outside, "precious\n");
    ASSERT_TRUE(QFile::link(outside, repo + "/.gitignore"));
    EXPECT_EQ(addToGitignoreFile(repo, "a.log"), IgnoreOutcome::failed);
    EXPECT_EQ(readFile(outside), "precious\n");
    EXPECT_TRUE(QFileInfo(repo + "/.gitignore").isSymLink()) << "left as it was";

    // A link to a folder on the way to the work tree is no way in either.
    QFile::remove(repo + "/.gitignore");
    ASSERT_TRUE(QFile::link(repo, box.path("via-link")));
    LocText reason;
    EXPECT_EQ(addToGitignoreFile(box.path("via-link"), "a.log", &reason), IgnoreOutcome::failed);
    EXPECT_EQ(reason(), "the folder " + box.path("via-link") + " is a symbolic link, which is not followed");
    EXPECT_FALSE(QFileInfo::exists(repo + "/.gitignore"));

    // A FIFO is neither waited on nor replaced; a regular file gets its line.
    ASSERT_EQ(::mkfifo(QFile::encodeName(repo + "/.gitignore").constData(), 0600), 0);
    EXPECT_EQ(addToGitignoreFile(repo, "a.log"), IgnoreOutcome::failed);
    QFile::remove(repo + "/.gitignore");
    writeFile(repo + "/.gitignore", "*.tmp");
    QFile::setPermissions(repo + "/.gitignore", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(addToGitignoreFile(repo, "a.log"), IgnoreOutcome::added);
    EXPECT_EQ(readFile(repo + "/.gitignore"), "*.tmp\n/a.log\n");
    EXPECT_FALSE(QFileInfo(repo + "/.gitignore").isSymLink());
    EXPECT_EQ(QFile::permissions(repo + "/.gitignore") & (QFile::ReadGroup | QFile::ReadOther),
              QFile::ReadGroup)
        << "the permissions it had";
    EXPECT_EQ(QDir(repo).entryList({".gitignore.*"}, QDir::Hidden | QDir::Files), QStringList())
        << "no temporary file left";
}

// A folder the user only entered never makes the program connect to the host its configuration
// names; the first Save there makes it a repository the panel fetches.
TEST(HostileRepositoryNetwork, AFolderOnlyEnteredIsNeverContacted) {
    Sandbox box;
    LocalHttpServer host;
    host.handler = [](const LocalHttpServer::Request&) { return LocalHttpServer::Response{404, "no", {}}; };
    const QString repo = makeClonedRepo(box, "from-an-archive");
    pointOriginAt(repo, host.url());
    writeFile(repo + "/a.txt", "a\n");
    auto panel = makePanel();
    GitPanelModel& model = panel->model();
    model.fetchIntervalMs = model.idleFetchIntervalMs = 40;
    ASSERT_TRUE(showFolder(*panel, repo));
    int refreshes = 0;
    model.onUpdated = [&](const QString&) { ++refreshes; };
    ASSERT_TRUE(waitFor([&] {
        if (!model.isRefreshing()) panel->noteChange();
        return refreshes >= 6;
    }));
    EXPECT_EQ(host.connections, 0) << "the host was contacted";

    ASSERT_TRUE(panel->actions().saveClicked("work"));
    EXPECT_TRUE(waitFor([&] { return host.connections > 0; }, 20000)) << "fetched once worked with";
    model.onUpdated = nullptr;
    panel->stopRefreshing();
    panel->updateCwd(QString());
    EXPECT_TRUE(waitFor([&] { return !model.isRefreshing() && !model.isFetching(); }, 30000));
}
