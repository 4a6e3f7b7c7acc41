// The panel's model kept current: the refresh off the GUI thread, the timer's two intervals, the
// watchers on HEAD and the index, a failed status, a change of folder, and the sync line.
#include "git/GitPanelModel.h"

#include "GitTestSupport.h"
#include "LocalHttpServer.h"
#include "git/GitReader.h"
#include "git/WorkedRepositories.h"
#include "platform/GitPath.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace gittest;

namespace {

// Refreshes once and waits for the snapshot to be applied.
bool refreshed(GitPanelModel& model) {
    // Counts the snapshots applied, and clears the callback before returning, since it refers to
    // this stack variable.
    int applied = 0;
    model.onUpdated = [&](const QString&) { ++applied; };
    model.refresh();
    // A snapshot applied and no refresh still running, so the state read next is the final one.
    const bool ok = waitFor([&] { return applied > 0 && !model.isRefreshing(); });
    model.onUpdated = nullptr;
    return ok;
}

} // namespace

TEST(GitPanelModel, WithoutAFolderNothingRefreshes) {
    GitPanelModel model;
    // Neither a refresh nor a start on an empty folder begins anything.
    model.refresh();
    EXPECT_FALSE(model.isRefreshing());
    model.startRefreshing(QString());
    EXPECT_FALSE(model.isRefreshing());
}

TEST(GitPanelModel, SnapshotIsAppliedAndTheWatchesFollowTheRepository) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    writeFile(repo + "/new.txt", "x");
    QDir().mkpath(box.path("plain"));

    GitPanelModel model;
    QString projectName;
    // The callback receives the project name, here the folder name "proj".
    model.onUpdated = [&](const QString& name) { projectName = name; };
    model.startRefreshing(repo);
    EXPECT_TRUE(model.isRefreshing());
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing(); }));
    EXPECT_EQ(projectName, "proj");
    EXPECT_TRUE(model.isGitRepo());
    EXPECT_EQ(model.currentBranch(), "main");
    ASSERT_EQ(model.fileEntries().size(), 1u);
    EXPECT_EQ(model.fileEntries()[0].path, "new.txt");
    EXPECT_EQ(model.watchedGitRoot(), repo);
    EXPECT_TRUE(model.isFollowing());
    // The work-tree watch is set up asynchronously, hence the wait.
    EXPECT_TRUE(waitFor([&] { return model.workTreeWatch().topLevel() == repo; }));

    model.updateCwd(box.path("plain"));
    // For a folder that is no repository, the watches are dropped and the file list is emptied.
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing() && !model.isGitRepo(); }));
    EXPECT_FALSE(model.watchedGitRoot());
    EXPECT_TRUE(model.workTreeWatch().topLevel().isEmpty());
    EXPECT_TRUE(model.fileEntries().empty());

    model.updateCwd(repo);
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing() && model.isGitRepo(); }));

    // Stopping ends following and clears both the watched root and the work-tree watch.
    model.stopRefreshing();
    EXPECT_FALSE(model.isFollowing());
    EXPECT_FALSE(model.watchedGitRoot());
    EXPECT_TRUE(model.workTreeWatch().topLevel().isEmpty());
}

TEST(GitPanelModel, ACommitMadeInATerminalShowsThroughTheWatchers) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    GitPanelModel model;
    model.startRefreshing(repo);
    ASSERT_TRUE(waitFor([&] { return model.watchedGitRoot().has_value() && !model.isRefreshing(); }));

    // Twice: git replaces the index by a rename, and the watch must survive the first one.
    for (const char* subject : {"made outside", "made outside again"}) {
        commitFile(repo, QStringLiteral("%1.txt").arg(subject), "x", subject);
        EXPECT_TRUE(waitFor([&] { return model.lastCommitSummary().value_or("").endsWith(subject); }, 5000))
            << subject;
    }
    // A branch switch changes HEAD, which the watchers pick up without a refresh being asked for.
    git(repo, {"checkout", "-q", "-b", "topic"});
    EXPECT_TRUE(waitFor([&] { return model.currentBranch() == "topic"; }, 5000));
}

TEST(GitPanelModel, AReadWithoutAnswerKeepsTheFilesShownBeforeAndAnUnreadableListShowsNone) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    writeFile(repo + "/pending.txt", "x");
    GitPanelModel model;
    model.startRefreshing(repo);
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing() && model.fileEntries().size() == 1; }));

    // A reader that never answers (a machine under load) says nothing about the files.
    std::optional<HangingReader> hanging(std::in_place);
    // The 300 ms limit makes the hanging read time out quickly; the status counts as failed, but
    // the old list stays.
    model.timeLimits.localMs = 300;
    ASSERT_TRUE(refreshed(model));
    hanging.reset();
    EXPECT_TRUE(model.isGitRepo());
    EXPECT_TRUE(model.statusFailed());
    ASSERT_EQ(model.fileEntries().size(), 1u) << "not \"nothing to do\"";
    EXPECT_EQ(model.fileEntries()[0].path, "pending.txt");

    // An index the reader cannot read: no list, rather than an old one taken for the current.
    model.timeLimits.localMs = 10000;
    // A corrupt index makes the status unreadable, and the list shows nothing rather than the old
    // files.
    writeFile(repo + "/.git/index", "not an index");
    ASSERT_TRUE(refreshed(model));
    EXPECT_TRUE(model.isGitRepo());
    EXPECT_TRUE(model.statusFailed());
    EXPECT_TRUE(model.shown().statusUnreadable);
    EXPECT_TRUE(model.fileEntries().empty());
}

TEST(GitPanelModel, AHungFetchEndsAtItsLimitAndRefreshingGoesOn) {
    Sandbox box;
    LocalHttpServer silent(true);
    const QString repo = makeClonedRepo(box, "r");
    // Origin points at a server that never answers, so the fetch hangs.
    pointOriginAt(repo, silent.url());
    // Remembered as worked in, which makes the repository eligible for background fetches.
    workedrepos::remember(repo + "/.git");
    GitPanelModel model;
    // A 300 ms network limit bounds the hung fetch.
    model.timeLimits.networkMs = 300;
    model.startRefreshing(repo);
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing() && !model.isFetching(); }));
    commitFile(repo, "later.txt", "x", "later");
    EXPECT_TRUE(refreshed(model));
    // Refreshing still works after the fetch ran out, and counts the new local commit.
    EXPECT_EQ(model.ahead(), 1);
}

TEST(GitPanelModel, TheSyncLineComesFromGitSignedInOrNot) {
    Sandbox box;
    QString bare;
    const QString repo = makeClonedRepo(box, "r", &bare);
    // Not "origin": any remote the branch's upstream is on.
    git(repo, {"remote", "rename", "origin", "backup"});
    commitFile(repo, "a", "a", "ahead");
    GitPanelModel model;
    model.github().resolveToken();
    // Waiting for the token to resolve makes "not signed in" a settled answer, not an unknown one.
    ASSERT_TRUE(waitFor([&] { return model.github().initialTokenResolved(); }));
    std::optional<SyncLine> reported;
    model.onSyncLine = [&](const SyncLine& line) { reported = line; };
    model.startRefreshing(repo);
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing(); }));
    EXPECT_FALSE(model.github().isAuthenticated());
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->text, "↑ 1 change to push");
    EXPECT_TRUE(reported->uploadVisible);
    EXPECT_FALSE(reported->updateVisible);
    // The push remote comes from the branch's upstream, here backup.
    EXPECT_EQ(model.shown().pushRemote(), "backup");

    // Without an upstream nothing is counted, and the line says so.
    git(repo, {"checkout", "-q", "-b", "topic"});
    ASSERT_TRUE(waitFor([&] { return model.currentBranch() == "topic" && !model.isRefreshing(); }));
    EXPECT_FALSE(model.hasUpstream());
    // The new branch has no upstream, so the line matches the one built for no upstream and zero
    // counts.
    EXPECT_EQ(reported->text, syncLineFor(false, 0, 0).text);
}

TEST(GitPanelModel, ANewFolderShowsRefreshingUntilItsOwnStatusAndAHungFetchNeverHoldsItBack) {
    // As on a machine with one processor, where Qt's shared pool starts with one worker: the fetch
    // waiting on the silent remote must not be what the next status waits for.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    Sandbox box;
    LocalHttpServer silent(true);
    const QString hung = makeClonedRepo(box, "hung");
    pointOriginAt(hung, silent.url());
    workedrepos::remember(hung + "/.git"); // fetched in the background
    const QString next = makeRepo(box, "next");
    writeFile(next + "/n.txt", "n");

    GitPanelModel model;
    QStringList applied; // the folder of every snapshot shown, "…" while waiting
    model.onUpdated = [&](const QString&) {
        // Records "…" for the waiting state as well, so the list shows when the model entered it.
        applied << (model.awaitingStatus() ? QStringLiteral("…") : model.shown().cwd);
    };
    model.startRefreshing(hung);
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing(); }));
    EXPECT_TRUE(model.isGitRepo()) << "the status came first";
    EXPECT_TRUE(model.isFetching()) << "the fetch still waits on the remote";

    model.updateCwd(next);
    EXPECT_TRUE(model.awaitingStatus());
    EXPECT_FALSE(model.isGitRepo()) << "nothing of the old repository is shown for the new folder";
    EXPECT_TRUE(model.fileEntries().empty());
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing(); }));
    EXPECT_TRUE(model.isFetching());
    EXPECT_FALSE(model.awaitingStatus());
    EXPECT_EQ(model.shown().cwd, next);
    EXPECT_EQ(model.watchedGitRoot(), next);
    ASSERT_EQ(model.fileEntries().size(), 1u);
    EXPECT_EQ(model.fileEntries()[0].path, "n.txt");
    // Each folder shows "…" first, then its own snapshot: hung's arrived while its fetch still
    // held the single worker, and next's arrived too.
    EXPECT_EQ(applied, (QStringList{"…", hung, "…", next}));
}

TEST(GitPanelModel, ASnapshotOfAFolderLeftMeanwhileIsNeverShown) {
    Sandbox box;
    const QString first = makeRepo(box, "first");
    writeFile(first + "/a.txt", "a");
    const QString second = makeRepo(box, "second");
    GitPanelModel model;
    QStringList applied;
    model.onUpdated = [&](const QString&) {
        if (!model.awaitingStatus()) applied << model.shown().cwd;
    };
    model.startRefreshing(first);
    // The first folder's refresh is still running when the folder changes.
    model.updateCwd(second); // while the first folder's refresh runs
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing(); }));
    // Only the second folder's snapshot was applied; the first one's was dropped.
    EXPECT_EQ(applied, QStringList{second});
    EXPECT_TRUE(model.fileEntries().empty());
}

TEST(GitPanelModel, NoReaderRunsWhileNothingChangesAndAnyProgramsChangeToTheTreeShows) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    QDir().mkpath(repo + "/src/deep");
    commitFile(repo, "src/deep/kept.txt", "one\n", "kept");
    GitPanelModel model;
    // Changes in the tree trigger a refresh only after this 200 ms gap.
    model.treeGapMs = 200;
    model.startRefreshing(repo);
    ASSERT_TRUE(
        waitFor([&] { return !model.isRefreshing() && model.workTreeWatch().watchedFolders() >= 3; }));
    const int looked = model.refreshCount();
    // The reader read every file of the tree: reading is no change.
    EXPECT_FALSE(waitFor([&] { return model.refreshCount() > looked; }, 1500)) << "a reader ran unasked";

    // Another program's changes, without the terminal or git: a file written in place deep down, a
    // new file, a new folder with a file in it, a mode changed.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<bool()> shown;
    };
    const auto has = [&](const QString& path) {
        for (const GitFileEntry& e : model.fileEntries())
            if (e.path == path) return true;
        return false;
    };
    const std::vector<Step> steps{
        {"written in place",
         [&] {
             QFile f(repo + "/src/deep/kept.txt");
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("two\n");
         },
         [&] { return has("src/deep/kept.txt"); }},
        {"made", [&] { writeFile(repo + "/top.txt", "t"); }, [&] { return has("top.txt"); }},
        {"a new folder",
         [&] {
             QDir().mkpath(repo + "/fresh/inner");
             writeFile(repo + "/fresh/inner/f.txt", "f");
         },
         [&] { return has("fresh/inner/f.txt") || has("fresh/"); }},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_TRUE(waitFor(step.shown, 10000)) << step.name;
    }

    // Paused (the window hidden): a change is only noted, and read once on resuming.
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing(); }));
    model.setPaused(true);
    const int paused = model.refreshCount();
    writeFile(repo + "/while-hidden.txt", "h");
    // A change noted while paused starts no reader.
    model.noteChange(); // a command ended in the terminal meanwhile
    EXPECT_FALSE(waitFor([&] { return model.refreshCount() > paused; }, 1000)) << "a reader ran while hidden";
    model.setPaused(false);
    EXPECT_TRUE(waitFor([&] { return has("while-hidden.txt"); }));
    // Exactly one refresh on resuming covers both the new file and the noted change.
    EXPECT_EQ(model.refreshCount(), paused + 1) << "one read for everything that changed";

    // Paused with nothing changed: showing again starts no reader.
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing(); }));
    const int quiet = model.refreshCount();
    model.setPaused(true);
    model.setPaused(false);
    // Pausing and resuming with nothing noted starts no reader.
    EXPECT_FALSE(waitFor([&] { return model.refreshCount() > quiet; }, 800));
}

TEST(GitPanelModel, WhatThePanelShowsOnItsOwnRunsNoGitAndAFolderOnlyEnteredIsNeverFetched) {
    Sandbox box;
    QString bare;
    const QString repo = makeClonedRepo(box, "r", &bare);
    pushFile(cloneOf(box, bare, "other"), "c.txt", "c", "theirs");
    writeFile(repo + "/README.md", "changed\n");
    // git through a script that notes each command's arguments.
    const QString log = box.path("commands.log");
    const QString wrapper = box.path("git-noting");
    // The script appends its arguments to the log, then runs the real git with them.
    writeFile(wrapper, QStringLiteral("#!/bin/sh\necho \"$*\" >>'%1'\nexec '%2' \"$@\"\n")
                           .arg(log, gitExecutablePath())
                           .toUtf8());
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Swaps the git path for the wrapper through the reference gitExecutablePath() returns, and
    // puts back the real one when the test ends, even after a failed ASSERT returns early.
    struct GitThrough {
        QString real = gitExecutablePath();
        explicit GitThrough(const QString& path) { gitExecutablePath() = path; }
        ~GitThrough() { gitExecutablePath() = real; }
    } through(wrapper);

    GitPanelModel model;
    // Short intervals, so any fetch would have happened within the test's wait.
    model.fetchIntervalMs = model.idleFetchIntervalMs = 50;
    int refreshes = 0;
    model.onUpdated = [&](const QString&) { ++refreshes; };
    model.startRefreshing(repo);
    ASSERT_TRUE(waitFor([&] {
        if (model.isRefreshing()) return false;
        if (refreshes >= 6) return true;
        // Notes a change each time the model is idle, until six refreshes have been applied.
        model.noteChange();
        return false;
    })) << "refreshes on changes";
    ASSERT_EQ(model.fileEntries().size(), 1u);
    bool shown = false;
    model.loadDiff(model.fileEntries()[0], [&](const QString& diff) { shown = diff.contains("+changed"); });
    ASSERT_TRUE(waitFor([&] { return shown; })) << "a row's diff";
    EXPECT_FALSE(model.isFetching());
    EXPECT_EQ(model.behind(), 0) << "nothing fetched";
    // An empty log means neither the refreshes nor the diff ran the git executable.
    EXPECT_EQ(QString::fromUtf8(readFile(log)).toStdString(), "") << "git ran without a press";

    // Once the user works with it in the panel, it is fetched in the background (by git).
    workedrepos::remember(repo + "/.git");
    model.noteChange(); // the button's own refresh
    EXPECT_TRUE(waitFor([&] { return model.behind() == 1; }, 30000));
    // The first logged command starts with --no-pager, so the fetch ran through the wrapper.
    EXPECT_TRUE(QString::fromUtf8(readFile(log)).startsWith("--no-pager")) << "hardened";
    model.stopRefreshing();
    // With no folder, the refreshes and fetches come to an end.
    model.updateCwd(QString()); // no folder: no more refreshes or fetches
    EXPECT_TRUE(waitFor([&] { return !model.isRefreshing() && !model.isFetching(); }));
}

TEST(GitPanelModel, AFetchOrABranchMadeInATerminalShowsThroughTheWatchedReferences) {
    Sandbox box;
    QString bare;
    const QString repo = makeClonedRepo(box, "r", &bare);
    pushFile(cloneOf(box, bare, "other"), "c.txt", "c", "theirs");
    workedrepos::remember(repo + "/.git");
    GitPanelModel model;
    // A ten-minute interval, so the changes below show through the watched references rather than
    // through a later fetch.
    model.fetchIntervalMs = 600000;
    model.startRefreshing(repo);
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing() && !model.isFetching(); }));
    // The panel's own first fetch brought the remote's commit.
    EXPECT_TRUE(waitFor([&] { return model.behind() == 1; }));

    git(repo, {"pull", "-q", "--ff-only"});
    EXPECT_TRUE(waitFor(
        [&] { return model.behind() == 0 && model.lastCommitSummary().value_or("").endsWith("theirs"); }));
    git(repo, {"reset", "-q", "--hard", "HEAD~1"});
    // A hard reset moves refs/heads/main, which makes behind go back to 1.
    EXPECT_TRUE(waitFor([&] { return model.behind() == 1; })) << "a reset moves refs/heads/main";
    // A name with a slash puts the branch's ref in a subfolder of refs/heads, which the watch has
    // to cover.
    git(repo, {"checkout", "-q", "-b", "feature/deep"});
    EXPECT_TRUE(waitFor([&] { return model.currentBranch() == "feature/deep"; }));
    commitFile(repo, "d.txt", "d", "deep");
    EXPECT_TRUE(waitFor([&] { return model.lastCommitSummary().value_or("").endsWith("deep"); }))
        << "a branch in a folder of its own";
}

TEST(GitPanelModel, DiffsNameTheirFileAfterTheSeparatorAndRunInTheTopLevel) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    // A file named like a git option: if it came before "--", git diff would write its output into
    // README.md.
    commitFile(repo, "--output=README.md", "one\n", "odd name");
    writeFile(repo + "/--output=README.md", "two\n");
    QDir().mkpath(repo + "/sub");
    writeFile(repo + "/staged.txt", "staged\n");
    git(repo, {"add", "staged.txt"});
    GitPanelModel model;
    // Started in a subfolder; the paths in the status are relative to the top level.
    model.startRefreshing(repo + "/sub");
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing() && model.fileEntries().size() == 2; }));

    QStringList diffs;
    for (const GitFileEntry& entry : model.fileEntries())
        model.loadDiff(entry, [&](const QString& diff) { diffs << diff; });
    ASSERT_TRUE(waitFor([&] { return diffs.size() == 2; }));
    // After sorting, the --output diff comes first, since "-" sorts before "s" after the shared
    // "diff --git a/".
    diffs.sort();
    EXPECT_TRUE(diffs[0].contains("-one\n+two")) << diffs[0].toStdString();
    EXPECT_TRUE(diffs[1].contains("+staged")) << "the staged change of a file added to the index";
    // README.md still holds its first content, so no diff was written into it.
    EXPECT_EQ(readFile(repo + "/README.md"), "hello\n") << "no file was written by the diff";

    bool answered = false;
    // An entry for a file with no changes gets the fixed answer "No diff available".
    model.loadDiff({"never-changed.txt", ' ', 'M', {}, {}}, [&](const QString& diff) {
        answered = true;
        EXPECT_EQ(diff, "No diff available");
    });
    EXPECT_TRUE(waitFor([&] { return answered; }));
}

TEST(GitPanelModel, ASilentRemotesFetchGivesUpOnItsOwnAndFetchesWaitLongerWhileNothingChanges) {
    Sandbox box;
    LocalHttpServer silent(true);
    const QString repo = makeClonedRepo(box, "quiet");
    pointOriginAt(repo, silent.url());
    workedrepos::remember(repo + "/.git");

    GitPanelModel model;
    model.timeLimits.networkMs = 600000; // only the transfer's own give-up can end it
    model.fetchIntervalMs = 1000;
    model.idleFetchIntervalMs = 3000;
    model.startRefreshing(repo);
    ASSERT_TRUE(waitFor([&] { return !model.isRefreshing() && model.isFetching(); }));
    // Up to two minutes for git's own give-up to end the transfer.
    EXPECT_TRUE(waitFor([&] { return !model.isFetching(); }, 120000)) << "a transfer that moves nothing ends";
    // The interval is 1000 ms; a fetch that changed nothing doubles the wait to 2000, with
    // idleFetchIntervalMs at 3000.
    EXPECT_EQ(model.fetchWaitMs(), 2000) << "nothing changed: the next fetch waits twice as long";

    // A change shown brings the short wait back.
    writeFile(repo + "/new.txt", "n");
    model.refresh();
    // Once a change is shown, the wait goes back to at most 2000 ms.
    EXPECT_TRUE(waitFor([&] { return model.fileEntries().size() == 1 && model.fetchWaitMs() <= 2000; }));
}
