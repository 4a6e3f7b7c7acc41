// The panel's operations on real repositories with local bare remotes: commit, the two-click
// undo, push, the smart pull around the user's changes and stashes, ignoring files, init, and
// creating a repository on the service with its first push.
#include "git/GitPanelActions.h"

#include "GitTestSupport.h"
#include "LocalHttpServer.h"
#include "git/GitIgnore.h"
#include "git/GitPanelModel.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace gittest;

namespace {

// One panel's model and actions, with every visible feedback line recorded in order. model is
// declared before actions, so it is constructed first and is ready when actions takes it by
// reference.
struct Panel {
    explicit Panel(const QString& cwd, GitHubEndpoints endpoints = {})
        : model(std::move(endpoints)), actions(model) {
        // Records only feedback that is visible, so a hide does not add a line.
        actions.onFeedbackChanged = [this] {
            if (actions.feedbackVisible()) feedbacks << actions.feedback().text();
        };
        model.startRefreshing(cwd);
        // The constructor waits for the first refresh, so each test starts from a shown
        // repository.
        EXPECT_TRUE(settled());
    }
    bool settled() {
        // Settled means no refresh, no git command and no token check is running.
        return waitFor(
            [this] { return !model.isRefreshing() && !actions.gitBusy() && !actions.checkingToken(); });
    }
    // Waits for the next feedback line.
    QString nextFeedback() {
        // The count is taken before waiting, so a line that arrives during the wait is the one
        // returned.
        const qsizetype seen = feedbacks.size();
        waitFor([&] { return feedbacks.size() > seen; }, 30000);
        // Also waits for the refresh that the action started, so checks on the model that follow
        // see its result.
        settled();
        // QList::value gives an empty string if no new line came within the 30 seconds.
        return feedbacks.value(seen);
    }
    GitPanelModel model;
    GitPanelActions actions;
    QStringList feedbacks;
};

} // namespace

TEST(GitPanelActions, SaveCommitsEverythingWithTheUsersIdentityAndHooks) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    writeFile(repo + "/README.md", "changed\n");
    writeFile(repo + "/new file.txt", "new\n");
    // A button runs git as the user's shell would: their hooks run.
    writeFile(repo + "/.git/hooks/pre-commit", "#!/bin/sh\ntouch .git/hook-ran\n");
    // setPermissions replaces every permission bit; owner execute is what lets git run the hook.
    QFile::setPermissions(repo + "/.git/hooks/pre-commit",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Panel p(repo);

    // A message of only whitespace is refused at once: false is returned and nothing starts.
    EXPECT_FALSE(p.actions.saveClicked("   \n"));
    EXPECT_EQ(p.actions.feedback().text(), "Please describe what you changed first.");
    EXPECT_FALSE(p.actions.saving()) << "an empty message never reaches git";

    // The message is trimmed: both the feedback and the commit subject read "Tidy up".
    EXPECT_TRUE(p.actions.saveClicked("  Tidy up  "));
    EXPECT_TRUE(p.actions.saving());
    EXPECT_EQ(p.nextFeedback(), "✓  Saved: Tidy up");
    EXPECT_TRUE(p.actions.feedback().success);
    EXPECT_EQ(git(repo, {"log", "-1", "--pretty=%an <%ae>|%s"}), "Test Person <test@example.org>|Tidy up");
    EXPECT_TRUE(QFile::exists(repo + "/.git/hook-ran"));
    // An empty status means the untracked file was committed as well, not only the edited one.
    EXPECT_TRUE(git(repo, {"status", "--porcelain"}).isEmpty());
    EXPECT_TRUE(waitFor([&] { return p.model.fileEntries().empty() && !p.model.isRefreshing(); }));

    // Nothing left to commit: git explains on standard output only.
    EXPECT_TRUE(p.actions.saveClicked("again"));
    // git commit exits nonzero here, and the feedback still carries "Error: " even though git
    // wrote its explanation to standard output.
    EXPECT_TRUE(p.nextFeedback().startsWith("Error: "));
    EXPECT_FALSE(p.actions.feedback().success);
}

namespace {

// A message of `lines` lines of varied text, each ending in its number: a cut anywhere shows.
QString longMessage(int lines) {
    // Each line adds 48 characters plus twice its number's digits: 700 lines come to 37,596
    // characters, and 3000 lines to 165,798 characters, 177,798 bytes in UTF-8 with four two-byte
    // letters per line, past 131,072.
    QString text = QStringLiteral("Summary line");
    for (int i = 1; i <= lines; ++i)
        text += QStringLiteral("\nline %1 of the body, with ünïcödé and a tab\there %1").arg(i);
    return text;
}

} // namespace

// A pasted message is committed whole, however long: past the line edit's 32,767 characters and
// past the 128 KiB the system allows one argument. One git cannot keep (a NUL) is refused before
// anything runs, in words; nothing is staged or committed then, and the draft stays.
TEST(GitPanelActions, AMessageIsCommittedWholeOrRefusedInWords) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    Panel p(repo);
    const QString head = git(repo, {"rev-parse", "HEAD"});

    int n = 0;
    // The first message is past the line edit's limit only; the second is also past the size of
    // one argument.
    for (const QString& message : {longMessage(700), longMessage(3000)}) {
        // A new file for each round, so every Save has something to commit.
        writeFile(repo + QStringLiteral("/file%1.txt").arg(++n), "x");
        ASSERT_TRUE(p.settled());
        ASSERT_GT(message.size(), 32767);
        EXPECT_TRUE(p.actions.saveClicked(message));
        EXPECT_TRUE(p.nextFeedback().startsWith("✓  Saved: Summary line"));
        // The whole body is compared, so a cut anywhere in it would show.
        EXPECT_EQ(git(repo, {"log", "-1", "--format=%B"}), message) << message.size() << " characters";
    }

    writeFile(repo + "/more.txt", "x");
    ASSERT_TRUE(p.settled());
    const QString before = git(repo, {"rev-parse", "HEAD"});
    // The NUL sits deep inside the message rather than at either end, so a check of only the start
    // or end would miss it.
    const QString withNul = longMessage(1500).insert(30018, QChar(u'\0'));
    // Set as the draft so the test can check the refusal leaves it in place.
    p.actions.setDraft(withNul);
    EXPECT_FALSE(p.actions.saveClicked(withNul));
    EXPECT_FALSE(p.actions.saving()) << "nothing runs";
    EXPECT_EQ(p.actions.feedback().text(), qs(Loc::gitMessageHasNul()));
    EXPECT_FALSE(p.actions.feedback().success);
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}), before);
    // Only the untracked file is listed, so no git add ran before the refusal.
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "?? more.txt") << "nothing staged";
    EXPECT_EQ(p.actions.draft(), withNul);
    // The two long messages above did make commits, so the unchanged HEAD here comes from the
    // refusal.
    EXPECT_NE(before, head);
}

TEST(GitPanelActions, FeedbackHidesAfterItsTimeAndANewOneGetsItsFullTime) {
    Sandbox box;
    Panel p(makeRepo(box, "r"));
    // A 200 ms showing time; a second line shown at once must still end up hidden, with its own
    // text kept.
    p.actions.feedbackMs = 200;
    p.actions.showFeedback("one", true);
    p.actions.showFeedback("two", false);
    EXPECT_TRUE(p.actions.feedbackVisible());
    EXPECT_TRUE(waitFor([&] { return !p.actions.feedbackVisible(); }, 5000));
    EXPECT_EQ(p.actions.feedback().text(), "two");
}

TEST(GitPanelActions, UndoNeedsASecondClickWhileItAsks) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    commitFile(repo, "a.txt", "a", "second");
    Panel p(repo);
    // With no delay before the answer, the asking state is reached as soon as git is free.
    p.actions.undoAnswerDelayMs = 0;
    const auto asking = [&] {
        return waitFor([&] { return p.actions.undoConfirming() && !p.actions.gitBusy(); });
    };

    p.actions.undoCommitClicked();
    ASSERT_TRUE(asking());
    EXPECT_EQ(git(repo, {"log", "-1", "--pretty=%s"}), "second") << "the first click only asks";
    // A second click while the question is still asked performs the reset.
    p.actions.undoCommitClicked();
    EXPECT_FALSE(p.actions.undoConfirming());
    EXPECT_EQ(p.nextFeedback(), "Commit undone");
    EXPECT_EQ(git(repo, {"log", "-1", "--pretty=%s"}), "first");
    // The file from the undone commit is still in the index, as a soft reset leaves it.
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "A  a.txt") << "a soft reset keeps the work staged";
    ASSERT_TRUE(waitFor([&] { return p.model.lastCommitSummary().value_or("").endsWith(" first"); }));

    // Once the question has run out, a click asks again instead of resetting.
    p.actions.undoConfirmMs = 100;
    p.actions.undoCommitClicked();
    ASSERT_TRUE(asking());
    ASSERT_TRUE(waitFor([&] { return !p.actions.undoConfirming(); }, 5000));
    p.actions.undoCommitClicked();
    EXPECT_TRUE(asking());
    EXPECT_EQ(git(repo, {"log", "-1", "--pretty=%s"}), "first");

    // In a repository without a parent commit the reset fails and says so.
    p.actions.undoConfirmMs = 4000;
    // Clears the expired question so the next click starts a fresh one.
    p.actions.resetUndoConfirmState();
    p.actions.undoCommitClicked();
    ASSERT_TRUE(asking());
    // HEAD is now "first", which has no parent to reset to, so git fails.
    p.actions.undoCommitClicked();
    EXPECT_FALSE(p.nextFeedback().isEmpty());
    EXPECT_FALSE(p.actions.feedback().success);
}

TEST(GitPanelActions, UploadPushesToTheRemoteOrAsksForANewRepository) {
    Sandbox box;
    QString bare;
    const QString repo = makeClonedRepo(box, "r", &bare);
    commitFile(repo, "a.txt", "a", "to push");
    Panel p(repo);
    // One local commit not yet on the bare remote.
    EXPECT_EQ(p.model.ahead(), 1);
    p.actions.uploadClicked();
    EXPECT_TRUE(p.actions.uploading());
    EXPECT_EQ(p.nextFeedback(), "✓  Uploaded!");
    EXPECT_EQ(git(bare, {"log", "-1", "--pretty=%s", "main"}), "to push");
    EXPECT_TRUE(waitFor([&] { return p.model.ahead() == 0 && !p.model.isRefreshing(); }));

    Panel local(makeRepo(box, "local"));
    int overlays = 0;
    // A repository with no remote opens the new-repository overlay through this callback instead
    // of pushing.
    local.actions.onShowNewRepoOverlay = [&] { ++overlays; };
    local.actions.uploadClicked();
    EXPECT_EQ(overlays, 1);
    EXPECT_FALSE(local.actions.uploading());
}

TEST(GitPanelActions, SmartPullMergesDivergedWorkAndKeepsTheUsersOwnStash) {
    Sandbox box;
    QString bare;
    const QString repo = makeClonedRepo(box, "r", &bare);
    const QString other = cloneOf(box, bare, "other");

    // The user's own older stash, which must survive every pull below.
    writeFile(repo + "/README.md", "users stashed work\n");
    // Made before any pull, so every round has to leave this stash in place.
    git(repo, {"stash", "push", "-q", "-m", "mine"});
    // Its object id, compared after each pull to show the panel's own stash did not replace it.
    const QString usersStash = git(repo, {"rev-parse", "refs/stash"});

    struct Case {
        const char* name;
        std::function<void()> dirty;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"dirty tracked file",
         [&] {
             commitFile(repo, "local.txt", "committed\n", "local");
             writeFile(repo + "/local.txt", "edited\n");
         },
         [&] { EXPECT_EQ(readFile(repo + "/local.txt"), "edited\n"); }},
        {"untracked files only", [&] { writeFile(repo + "/scratch.txt", "mine\n"); },
         [&] { EXPECT_EQ(readFile(repo + "/scratch.txt"), "mine\n"); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round's names carry its number, so files from earlier rounds never collide; the
        // remote and local commits make the branches diverge.
        pushFile(other, QStringLiteral("remote%1.txt").arg(round), "r\n", "remote work");
        commitFile(repo, QStringLiteral("mine%1.txt").arg(round), "m\n", "local work");
        ++round;
        c.dirty();

        Panel p(repo);
        p.actions.updateClicked();
        EXPECT_TRUE(p.actions.updating());
        EXPECT_EQ(p.nextFeedback(), "✓  Updated!");
        EXPECT_TRUE(p.actions.feedback().success);
        EXPECT_TRUE(QFile::exists(repo + QStringLiteral("/remote%1.txt").arg(round - 1))) << "merged";
        c.check();
        EXPECT_EQ(git(repo, {"rev-parse", "refs/stash"}), usersStash);
        EXPECT_EQ(git(repo, {"stash", "list"}).count('\n'), 0) << "one stash, the user's";
        // Tracked leftovers of the round go to a stash that is dropped at once.
        git(repo, {"stash", "-q"}); // keep the next round's tree to its own change
        git(repo, {"stash", "drop", "-q"});
        // Removes untracked files and folders, such as scratch.txt.
        git(repo, {"clean", "-qfd"});
    }
}

TEST(GitPanelActions, SmartPullWithAConflictAbortsAndRestoresTheWork) {
    Sandbox box;
    QString bare;
    const QString repo = makeClonedRepo(box, "r", &bare);
    const QString other = cloneOf(box, bare, "other");
    pushFile(other, "README.md", "theirs\n", "theirs");
    commitFile(repo, "README.md", "ours\n", "ours");
    // A staged but uncommitted file, which the pull has to set aside and give back.
    writeFile(repo + "/notes.txt", "uncommitted\n");
    git(repo, {"add", "notes.txt"});

    Panel p(repo);
    p.actions.updateClicked();
    EXPECT_EQ(p.nextFeedback(), "⚠  Not updated: the new changes conflict with yours in README.md.\n"
                                "Everything is as it was; merge them in the terminal (git pull).");
    EXPECT_FALSE(p.actions.feedback().success);
    // Exit status 1 from rev-parse --verify means MERGE_HEAD does not exist.
    EXPECT_EQ(gitStatus(repo, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}), 1) << "no half-done merge";
    EXPECT_EQ(readFile(repo + "/README.md"), "ours\n");
    EXPECT_EQ(readFile(repo + "/notes.txt"), "uncommitted\n");
    // No stash is left over either: the panel's own stash was applied back.
    EXPECT_EQ(gitStatus(repo, {"rev-parse", "-q", "--verify", "refs/stash"}), 1);
}

TEST(GitPanelActions, IgnoreWritesLinesThatNameExactlyTheFile) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    for (const char* name : {"my notes.txt", "#x", "keep.txt"}) writeFile(repo + "/" + name, "x");
    // The file has no final newline; the expected content below shows one was added before the
    // first new line.
    writeFile(repo + "/.gitignore", "*.log");
    Panel p(repo);

    p.actions.addToGitignore("my notes.txt");
    EXPECT_EQ(p.nextFeedback(), "→ .gitignore");
    p.actions.addToGitignore("#x");
    EXPECT_EQ(p.nextFeedback(), "→ .gitignore");
    p.actions.addToGitignore("#x");
    EXPECT_EQ(p.nextFeedback(), "Already ignored");
    // Lines start with "/", which ties them to the top level, and turns "#x" into a name rather
    // than a comment; the second "#x" added nothing.
    EXPECT_EQ(readFile(repo + "/.gitignore"), "*.log\n/my notes.txt\n/#x\n");
    // With --untracked-files=all, only .gitignore and keep.txt remain untracked.
    EXPECT_EQ(git(repo, {"status", "--porcelain", "--untracked-files=all"}), "?? .gitignore\n?? keep.txt");
    EXPECT_TRUE(waitFor([&] { return p.model.fileEntries().size() == 2 && !p.model.isRefreshing(); }));

    // The sandbox root is not a repository; the answer comes at once, with no git run to wait for.
    Panel outside(box.path(""));
    outside.actions.addToGitignore("x");
    EXPECT_EQ(outside.actions.feedback().text(), "Not a git repository");
}

TEST(GitPanelActions, AGitignoreThatCannotBeReadIsLeftAlone) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    writeFile(repo + "/a.txt", "x");
    // A FIFO in the repository's place of ".gitignore": reading it would wait for a writer forever.
    // Made once the panel has looked at the repository: git itself would wait on it too.
    Panel p(repo);
    // The FIFO is made only after the first refresh, so git's own status never opened it.
    ASSERT_TRUE(p.settled());
    const QString fifo = repo + "/.gitignore";
    // mkfifo returns 0 on success; 0600 gives the owner read and write.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    p.actions.addToGitignore("a.txt");
    EXPECT_EQ(p.nextFeedback(),
              "Could not write .gitignore: it is not a regular file (a folder, a FIFO or a device)");
    // The path still exists and is still not a regular file, so nothing replaced it.
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()) << "still the FIFO";
}

// A ".gitignore" the panel will not write says why: a link in its place (into another repository)
// and where it points, a folder in its place, one too large to be a list of names, a name no line
// can hold. Nothing is written anywhere.
TEST(GitPanelActions, AGitignoreNotWrittenSaysWhy) {
    // Each case prepares the repository, then names the path to ignore and the exact feedback
    // expected.
    struct Case {
        const char* what;
        std::function<void(const QString& repo, const QString& other)> prepare;
        QByteArray path;
        QString said;
    };
    const Case cases[] = {
        {"a link into another repository",
         [](const QString& repo, const QString&) {
             // The relative target resolves from r to the sibling repository's .gitignore, since
             // both are in the same sandbox.
             ASSERT_TRUE(QFile::link("../other/.gitignore", repo + "/.gitignore"));
         },
         "a.txt",
         "Could not write .gitignore: it is a symbolic link (to ../other/.gitignore): git does not read a "
         ".gitignore that is one, and nothing is written through it"},
        {"a folder",
         [](const QString& repo, const QString&) { ASSERT_TRUE(QDir().mkpath(repo + "/.gitignore")); },
         "a.txt", "Could not write .gitignore: Is a directory"},
        {"too large",
         [](const QString& repo, const QString&) {
             // One byte over kMaxGitignoreBytes, the smallest size that is refused.
             writeFile(repo + "/.gitignore", QByteArray(kMaxGitignoreBytes + 1, '#'));
         },
         "a.txt", "Could not write .gitignore: it is larger than 16 MiB"},
        {"a name with a line break", [](const QString&, const QString&) {}, "a\nb",
         "Could not write .gitignore: the file's name holds a line break, which no line of .gitignore can "
         "hold"},
    };
    for (const Case& c : cases) {
        // A fresh sandbox for each case, so a link or folder left by one case cannot affect the
        // next.
        Sandbox box;
        const QString repo = makeRepo(box, "r");
        const QString other = makeRepo(box, "other");
        writeFile(other + "/.gitignore", "*.log\n");
        writeFile(repo + "/a.txt", "x");
        c.prepare(repo, other);
        Panel p(repo);
        p.actions.addToGitignore(c.path);
        EXPECT_EQ(p.nextFeedback(), c.said) << c.what;
        EXPECT_FALSE(p.actions.feedback().success) << c.what;
        // The other repository's file is unchanged in every case, so nothing was written through
        // the link.
        EXPECT_EQ(readFile(other + "/.gitignore"), "*.log\n") << c.what;
    }
}

TEST(GitPanelActions, InitMakesTheFolderARepository) {
    Sandbox box;
    QDir().mkpath(box.path("plain"));
    Panel p(box.path("plain"));
    EXPECT_FALSE(p.model.isGitRepo());
    p.actions.initRepoClicked();
    EXPECT_TRUE(waitFor([&] { return p.model.isGitRepo(); }));
    EXPECT_TRUE(QFileInfo(box.path("plain/.git")).isDir());
}

TEST(GitPanelActions, CreateRepositoryOnTheServiceThenTheFirstPush) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    const QString bare = box.path("hosted.git");
    // A local bare repository stands as the hosted one; the fake service hands out its URL as
    // clone_url.
    git(box.path(""), {"init", "-q", "--bare", bare});
    const QString bareUrl = QUrl::fromLocalFile(bare).toString();
    LocalHttpServer server;
    server.handler = [&](const LocalHttpServer::Request& r) {
        // Only a POST to /user/repos succeeds; any other request gets a 404.
        if (r.method == "POST" && r.target == "/user/repos")
            return jsonResponse(201, QJsonDocument(QJsonObject{{"clone_url", bareUrl}}).toJson());
        return jsonResponse(404, "{}");
    };
    GitHubEndpoints endpoints;
    endpoints.apiBase = server.url();
    Panel p(repo, endpoints);
    // A token is set, so the panel treats the user as signed in to the service.
    p.model.github().setToken("t0ken");
    int closed = 0;
    p.actions.onNewRepoDone = [&] { ++closed; };

    // A blank name is refused before any request is sent.
    EXPECT_FALSE(p.actions.createRepoClicked("   ", false));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(p.actions.createRepoClicked("My Cool Project!", true));
    EXPECT_TRUE(p.actions.creatingRepo());
    EXPECT_FALSE(p.nextFeedback().startsWith("Repo created, push failed"));
    EXPECT_TRUE(p.actions.feedback().success);
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(server.requests.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(server.requests[0].body).object();
    // "My Cool Project!" becomes "my-cool-project": lowercased, the spaces turned into hyphens,
    // the "!" dropped. auto_init false makes the service start empty, for the local first push to
    // fill.
    EXPECT_EQ(sent, (QJsonObject{{"name", "my-cool-project"}, {"private", true}, {"auto_init", false}}));
    EXPECT_EQ(git(repo, {"remote", "get-url", "origin"}), bareUrl);
    // The first push reached the hosted repository's main.
    EXPECT_EQ(git(bare, {"log", "-1", "--pretty=%s", "main"}), "first");

    // The service refuses: its message shows and nothing changes locally.
    server.handler = [](const LocalHttpServer::Request&) {
        // A 422 with a message, which the panel shows after "Error: ".
        return jsonResponse(422, R"({"message":"name already exists on this account"})");
    };
    EXPECT_TRUE(p.actions.createRepoClicked("proj", false));
    EXPECT_EQ(p.nextFeedback(), "Error: name already exists on this account");
    // The count stays at 1: a refused creation does not close the overlay.
    EXPECT_EQ(closed, 1);
}

// Files left unmerged outside any merge (a stash that did not apply cleanly): "add -A" would
// record them markers and all.
TEST(GitPanelActions, SaveWithUnmergedFilesRefusesAndNamesThem) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    commitFile(repo, "a.txt", "base\n", "base");
    writeFile(repo + "/a.txt", "stashed\n");
    git(repo, {"stash", "-q"});
    commitFile(repo, "a.txt", "mine\n", "mine");
    // The conflicting pop leaves a.txt unmerged without starting a merge, as the next assertion
    // confirms.
    EXPECT_NE(gitStatus(repo, {"stash", "pop", "-q"}), 0) << "a conflict";
    ASSERT_FALSE(QFileInfo::exists(repo + "/.git/MERGE_HEAD"));
    const QString head = git(repo, {"rev-parse", "HEAD"});

    Panel p(repo);
    ASSERT_TRUE(p.actions.saveClicked("merge it"));
    EXPECT_EQ(p.nextFeedback(), "⚠  Resolve the conflicts first: a.txt");
    EXPECT_FALSE(p.actions.feedback().success);
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}), head) << "nothing committed";
    // The unmerged stages are still in the index, so the refusal staged nothing.
    EXPECT_EQ(git(repo, {"ls-files", "-u", "--", "a.txt"}).count('\n'), 2) << "still unmerged, not staged";
}

TEST(GitPanelActions, ActionsRunOnlyInTheRepositoryShown) {
    Sandbox box;
    const QString first = makeRepo(box, "first");
    const QString second = makeRepo(box, "second");
    writeFile(first + "/a.txt", "a");
    writeFile(second + "/b.txt", "b");
    Panel p(first);
    const QString firstHead = git(first, {"rev-parse", "HEAD"});
    const QString secondHead = git(second, {"rev-parse", "HEAD"});

    // The folder changes; until its status has arrived the panel still shows nothing of it, and a
    // Save, an undo, an upload or a pull pressed meanwhile do nothing anywhere.
    p.model.updateCwd(second);
    ASSERT_TRUE(p.model.awaitingStatus());
    // Save is refused while the status is awaited and says so.
    EXPECT_FALSE(p.actions.saveClicked("too early"));
    EXPECT_EQ(p.actions.feedback().text(), "Refreshing…");
    p.actions.undoCommitClicked();
    // Two clicks, which would both ask and confirm an undo if the first were not ignored.
    p.actions.undoCommitClicked();
    p.actions.uploadClicked();
    p.actions.updateClicked();
    // None of the four presses started git.
    EXPECT_FALSE(p.actions.gitBusy());
    ASSERT_TRUE(p.settled());
    EXPECT_EQ(git(first, {"rev-parse", "HEAD"}), firstHead);
    EXPECT_EQ(git(second, {"rev-parse", "HEAD"}), secondHead);

    // Shown now: Save commits here, in the top level, whatever subfolder the shell is in.
    ASSERT_EQ(p.model.shown().cwd, second);
    // The shown cwd is the top level of the second repository, and the commit lands there.
    ASSERT_TRUE(p.actions.saveClicked("second's work"));
    EXPECT_EQ(p.nextFeedback(), "✓  Saved: second's work");
    EXPECT_EQ(git(second, {"log", "-1", "--pretty=%s"}), "second's work");
    EXPECT_EQ(git(first, {"rev-parse", "HEAD"}), firstHead);
}

TEST(GitPanelActions, UploadGoesToTheUpstreamOnAnyRemoteSignedOut) {
    Sandbox box;
    QString bare;
    const QString repo = makeClonedRepo(box, "r", &bare);
    // The upstream is now on a remote not named origin, and no one is signed in.
    git(repo, {"remote", "rename", "origin", "backup"});
    commitFile(repo, "a.txt", "a", "to push");
    Panel p(repo);
    EXPECT_FALSE(p.model.github().isAuthenticated());
    EXPECT_TRUE(p.model.hasUpstream());
    EXPECT_EQ(p.model.ahead(), 1);
    p.actions.uploadClicked();
    EXPECT_EQ(p.nextFeedback(), "✓  Uploaded!");
    EXPECT_EQ(git(bare, {"log", "-1", "--pretty=%s", "main"}), "to push");
    EXPECT_TRUE(waitFor([&] { return p.model.ahead() == 0 && !p.model.isRefreshing(); }));
}
