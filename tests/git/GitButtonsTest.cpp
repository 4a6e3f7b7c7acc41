// The panel's buttons never throw away git's own state: every button that runs git goes through
// one door that reads git's files at the press and refuses while an operation of git's is under
// way; a Save that fails leaves the user's staging and message as they were; a draft belongs to
// its repository; the undo question cannot be answered by the click that asked it. All on real
// repositories, pressed through the panel's own controls.
#include "GitPanelViewTestSupport.h"
#include "GitTestSupport.h"
#include "LocalHttpServer.h"
#include "chrome/ElidedLabel.h"
#include "chrome/VertCenteredTextField.h"
#include "chrome/WrappedText.h"
#include "git/ClickableFileRow.h"
#include "git/GitInProgress.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelModel.h"
#include "support/GitPanelViewTestAccess.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFontMetricsF>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace gittest;

namespace {

// Everything of a repository a button could change: references and stashes, HEAD, what is staged
// (with conflict stages), the local configuration, git's files of an operation under way, and the
// work tree.
QString fingerprint(const QString& repo) {
    QStringList parts{git(repo, {"for-each-ref", "--format=%(refname) %(objectname)"}),
                      git(repo, {"rev-parse", "HEAD"}),
                      git(repo, {"ls-files", "-s"}),
                      git(repo, {"stash", "list"}),
                      git(repo, {"config", "--local", "--list"}),
                      git(repo, {"status", "--porcelain", "--untracked-files=all"})};
    for (const char* name : {"MERGE_HEAD", "MERGE_MSG", "CHERRY_PICK_HEAD", "REVERT_HEAD", "BISECT_LOG",
                             "BISECT_START", "rebase-merge", "rebase-apply", "sequencer"}) {
        const QString path = repo + "/.git/" + name;
        if (QFileInfo(path).isFile()) parts << name + QStringLiteral(": ") + readFile(path);
        QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            parts << file + QStringLiteral(": ") + readFile(file);
        }
    }
    QDirIterator tree(repo, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (tree.hasNext()) {
        const QString file = tree.next();
        if (!file.contains("/.git/")) parts << file + QStringLiteral(": ") + readFile(file);
    }
    return parts.join(QStringLiteral("\n--\n"));
}

// A clone whose main ("mine") and branch "theirs" (two commits) change a.txt each their own way.
QString divergedRepo(const Sandbox& box, const QString& name) {
    QString bare;
    const QString repo = makeClonedRepo(box, name, &bare);
    commitFile(repo, "a.txt", "base\n", "base");
    git(repo, {"checkout", "-q", "-b", "theirs"});
    commitFile(repo, "a.txt", "theirs\n", "theirs");
    commitFile(repo, "c.txt", "more of theirs\n", "theirs again");
    git(repo, {"checkout", "-q", "main"});
    commitFile(repo, "a.txt", "mine\n", "mine");
    git(repo, {"push", "-q", "origin", "main"});
    return repo;
}

// Waits for the outcome of a press: the feedback line changes from a mark set before it.
QString pressAndRead(GitPanelView& panel, const std::function<void()>& press) {
    panel.actions().showFeedback(QStringLiteral("·"), true);
    press();
    waitFor([&] { return panel.actions().feedback().text() != "·" && !panel.actions().gitBusy(); }, 30000);
    waitFor([&] { return !panel.model().isRefreshing(); });
    return panel.actions().feedback().text();
}

struct InProgress {
    const char* name;
    GitInProgress expected;
    std::function<void(const QString& repo, const Sandbox& box)> start;
};

const InProgress kInProgress[] = {
    // The case users met: the conflict resolved and staged, the merge not yet committed.
    {"merge, resolved, not committed", GitInProgress::merge,
     [](const QString& repo, const Sandbox&) {
         EXPECT_NE(gitStatus(repo, {"merge", "-q", "theirs"}), 0);
         writeFile(repo + "/a.txt", "resolved\n");
         git(repo, {"add", "a.txt"});
     }},
    {"merge with conflicts", GitInProgress::merge,
     [](const QString& repo, const Sandbox&) {
         EXPECT_NE(gitStatus(repo, {"merge", "-q", "theirs"}), 0);
     }},
    {"rebase stopped at a conflict", GitInProgress::rebase,
     [](const QString& repo, const Sandbox&) {
         EXPECT_NE(gitStatus(repo, {"rebase", "-q", "theirs"}), 0);
     }},
    {"git am stopped", GitInProgress::applyingPatches,
     [](const QString& repo, const Sandbox& box) {
         git(repo, {"format-patch", "-q", "-1", "theirs~1", "-o", box.path("patches")});
         const QStringList patches = QDir(box.path("patches")).entryList(QDir::Files);
         ASSERT_EQ(patches.size(), 1);
         EXPECT_NE(gitStatus(repo, {"am", "-q", box.path("patches/" + patches[0])}), 0);
     }},
    {"cherry-pick stopped at a conflict", GitInProgress::cherryPick,
     [](const QString& repo, const Sandbox&) {
         EXPECT_NE(gitStatus(repo, {"cherry-pick", "theirs~1"}), 0);
     }},
    // The first of two picks resolved and committed by hand: only the sequencer says more follow.
    {"cherry-pick between two picks", GitInProgress::cherryPick,
     [](const QString& repo, const Sandbox&) {
         EXPECT_NE(gitStatus(repo, {"cherry-pick", "theirs~1", "theirs"}), 0);
         writeFile(repo + "/a.txt", "resolved\n");
         git(repo, {"add", "a.txt"});
         git(repo, {"commit", "-q", "--no-edit"});
         ASSERT_FALSE(QFileInfo::exists(repo + "/.git/CHERRY_PICK_HEAD"));
         ASSERT_TRUE(QFileInfo::exists(repo + "/.git/sequencer"));
     }},
    {"revert stopped at a conflict", GitInProgress::revert,
     [](const QString& repo, const Sandbox&) {
         EXPECT_NE(gitStatus(repo, {"revert", "--no-edit", "HEAD~1"}), 0);
     }},
    {"bisect", GitInProgress::bisect,
     [](const QString& repo, const Sandbox&) {
         git(repo, {"bisect", "start"});
     }},
};

} // namespace

// git's own files name each operation that waits for the user, each with its own words.
TEST(GitButtons, TheReadAtThePressNamesEveryOperationUnderWay) {
    Sandbox box;
    int n = 0;
    QSet<QString> said;
    for (const InProgress& c : kInProgress) {
        SCOPED_TRACE(c.name);
        const QString repo = divergedRepo(box, QStringLiteral("r%1").arg(n++));
        EXPECT_EQ(readRepositoryAtPress(repo, GitTimeLimits()).inProgress, GitInProgress::none);
        c.start(repo, box);
        const RepositoryAtPress at = readRepositoryAtPress(repo, GitTimeLimits());
        EXPECT_TRUE(at.readable) << at.error.toStdString();
        EXPECT_EQ(at.inProgress, c.expected);
        said << inProgressRefusal(c.expected)();
    }
    EXPECT_EQ(said.size(), 6) << "one text for each operation";
}

// Every control of the panel, pressed in a repository where git waits for the user: the buttons
// that run git refuse and say which operation is under way, and nothing of the repository changes.
// In the state users met (a merge resolved, not committed) and in one with a detached HEAD.
TEST(GitButtons, NoButtonTouchesARepositoryWhereAnOperationIsUnderWay) {
    Sandbox box;
    int n = 0;
    for (const InProgress& c : {kInProgress[0], kInProgress[2]}) {
        SCOPED_TRACE(c.name);
        const QString repo = divergedRepo(box, QStringLiteral("r%1").arg(n++));
        c.start(repo, box);
        writeFile(repo + "/README.md", "the user's own edit\n");
        writeFile(repo + "/scratch.txt", "untracked\n");
        auto panel = makePanel();
        ASSERT_TRUE(showFolder(*panel, repo));
        panel->actions().openUrl = [](const QUrl&) {};
        panel->actions().undoAnswerDelayMs = 0;
        internals(*panel).repoNameField()->setText("new-project");
        const QString before = fingerprint(repo);
        const QString refusal = inProgressRefusal(c.expected)();
        ASSERT_FALSE(refusal.isEmpty());

        // The git buttons, from the panel's own table, and Return in the commit field.
        std::vector<std::pair<QString, std::function<void()>>> presses;
        QSet<QAbstractButton*> gitControls;
        for (GitButton button : kGitButtons) {
            QAbstractButton* control = internals(*panel).buttonFor(button);
            ASSERT_TRUE(control);
            gitControls << control;
            presses.push_back({control->text(), [control] { control->click(); }});
        }
        presses.push_back({"Return in the commit field",
                           [&] { QTest::keyClick(internals(*panel).commitField(), Qt::Key_Return); }});
        for (const auto& [name, press] : presses) {
            SCOPED_TRACE(name.toStdString());
            internals(*panel).commitField()->setText("should not be committed");
            EXPECT_EQ(pressAndRead(*panel, press), refusal);
            EXPECT_EQ(fingerprint(repo), before);
        }

        // Every other control of the panel runs no git that could change the repository; a new
        // control is one of the two kinds before this test passes.
        const QSet<QAbstractButton*> noGit{
            internals(*panel).refreshBtn(),       internals(*panel).moveUpBtn(),
            internals(*panel).moveDownBtn(),      internals(*panel).tokenSaveBtn(),
            internals(*panel).tokenLinkBtn(),     internals(*panel).disconnectBtn(),
            internals(*panel).newRepoCancelBtn(), internals(*panel).repoPublicBtn(),
            internals(*panel).repoPrivateBtn(),   internals(*panel).noRepoInitBtn()};
        for (QAbstractButton* control : panel->findChildren<QAbstractButton*>()) {
            // A file row's "✕" adds the file to .gitignore, which is no state of git's.
            bool inRow = false;
            for (QWidget* w = control; w && !inRow; w = w->parentWidget())
                inRow = qobject_cast<ClickableFileRow*>(w) != nullptr;
            if (inRow || gitControls.contains(control)) continue;
            EXPECT_TRUE(noGit.contains(control)) << "unlisted control " << control->text().toStdString();
            if (n > 1) continue; // pressed in one state: they read none of it
            control->click();
            ASSERT_TRUE(
                waitFor([&] { return !panel->actions().gitBusy() && !panel->model().isRefreshing(); }));
            EXPECT_EQ(fingerprint(repo), before) << control->text().toStdString();
        }
    }
}

TEST(GitButtons, TheReadAtThePressRefusesWhenItCannotBeSure) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    GitTimeLimits limits;
    const RepositoryAtPress fine = readRepositoryAtPress(repo, limits);
    ASSERT_TRUE(fine.readable) << fine.error.toStdString();
    EXPECT_EQ(fine.inProgress, GitInProgress::none);
    EXPECT_EQ(QFile::decodeName(fine.indexFile), repo + "/.git/index");

    // git's folder that cannot be looked into, and git that cannot run there at all.
    ASSERT_TRUE(QFile::setPermissions(repo + "/.git", QFile::ReadOwner | QFile::WriteOwner));
    const RepositoryAtPress shut = readRepositoryAtPress(repo, limits);
    QFile::setPermissions(repo + "/.git", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (::geteuid() != 0) { // root looks through any mode
        EXPECT_FALSE(shut.readable);
    }
    const RepositoryAtPress gone = readRepositoryAtPress(box.path("nowhere"), limits);
    EXPECT_FALSE(gone.readable);
    EXPECT_FALSE(gone.error.isEmpty());
    // A top level whose name holds a line break gives an answer that cannot be split for certain.
    const QString odd = makeRepo(box, "odd\nname");
    EXPECT_FALSE(readRepositoryAtPress(odd, limits).readable);
}

// A Save that fails keeps the typed message and what the user had staged: the index is the one
// from before, byte for byte. Once the cause is gone, the same message saves everything.
TEST(GitButtons, AFailedSaveKeepsTheMessageAndWhatWasStaged) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> breakIt;
        std::function<void(const QString&)> mendIt;
        const char* said;
    };
    const Case cases[] = {
        {"no identity",
         [](const QString& r) {
             git(r, {"config", "user.name", ""});
         },
         [](const QString& r) {
             git(r, {"config", "--unset", "user.name"});
         },
         "empty ident name"},
        {"a stale index.lock", [](const QString& r) { writeFile(r + "/.git/index.lock", ""); },
         [](const QString& r) { QFile::remove(r + "/.git/index.lock"); }, "/.git/index.lock"},
        {"a hook that says no",
         [](const QString& r) {
             writeFile(r + "/.git/hooks/pre-commit", "#!/bin/sh\necho not today >&2\nexit 1\n");
             QFile::setPermissions(r + "/.git/hooks/pre-commit",
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         [](const QString& r) { QFile::remove(r + "/.git/hooks/pre-commit"); }, "not today"},
    };
    Sandbox box;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString repo = makeRepo(box, QStringLiteral("r%1").arg(n++));
        commitFile(repo, "a.txt", "one\n", "a");
        commitFile(repo, "gone.txt", "bye\n", "gone");
        // Staged by hand, part of it: a.txt's first change staged, a second one not; a deletion.
        writeFile(repo + "/a.txt", "staged\n");
        git(repo, {"add", "a.txt"});
        writeFile(repo + "/a.txt", "staged\nnot staged\n");
        git(repo, {"rm", "-q", "gone.txt"});
        writeFile(repo + "/new.txt", "untracked\n");
        auto panel = makePanel();
        ASSERT_TRUE(showFolder(*panel, repo));
        c.breakIt(repo);
        const QByteArray index = readFile(repo + "/.git/index");
        const QString head = git(repo, {"rev-parse", "HEAD"});

        QTest::keyClicks(internals(*panel).commitField(), "keep me");
        const QString said = pressAndRead(*panel, [&] { internals(*panel).saveBtn()->click(); });
        EXPECT_FALSE(panel->actions().feedback().success);
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_EQ(internals(*panel).commitField()->text(), "keep me");
        EXPECT_EQ(readFile(repo + "/.git/index"), index) << "the index as the user left it";
        EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}), head);
        EXPECT_EQ(git(repo, {"diff", "--cached", "--name-status"}), "M\ta.txt\nD\tgone.txt");

        c.mendIt(repo);
        EXPECT_EQ(pressAndRead(*panel, [&] { internals(*panel).saveBtn()->click(); }), "✓  Saved: keep me");
        EXPECT_TRUE(internals(*panel).commitField()->text().isEmpty());
        EXPECT_EQ(git(repo, {"log", "-1", "--pretty=%s"}), "keep me");
        EXPECT_EQ(git(repo, {"status", "--porcelain"}), "") << "everything saved, and the index is HEAD's";
        EXPECT_EQ(git(repo, {"show", "HEAD:a.txt"}), "staged\nnot staged");
    }
}

// Two tabs on one repository: while a button's git work runs from one panel, no button of the
// other starts git work there.
TEST(GitButtons, OneButtonAtATimeInARepositoryWhicheverPanelShowsIt) {
    Sandbox box;
    const QString repo = makeClonedRepo(box, "r");
    commitFile(repo, "a.txt", "a", "to push");
    writeFile(repo + "/b.txt", "b");
    LocalHttpServer silent(true);
    pointOriginAt(repo, silent.url());
    auto first = makePanel();
    auto second = makePanel();
    ASSERT_TRUE(showFolder(*first, repo));
    ASSERT_TRUE(showFolder(*second, repo));
    first->model().timeLimits.networkMs = 3000;
    first->actions().uploadClicked();
    ASSERT_TRUE(waitFor([&] { return silent.connections > 0; })) << "the push holds the repository";

    const QString head = git(repo, {"rev-parse", "HEAD"});
    internals(*second).commitField()->setText("meanwhile");
    EXPECT_EQ(pressAndRead(*second, [&] { internals(*second).saveBtn()->click(); }),
              "⚠  The panel is still running git in this repository: wait for it to finish.");
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}), head);
    EXPECT_EQ(internals(*second).commitField()->text(), "meanwhile");
    // Within one panel, every other button waits too.
    first->actions().updateClicked();
    EXPECT_EQ(first->actions().feedback().text(),
              "⚠  The panel is still running git in this repository: wait for it to finish.");
    EXPECT_FALSE(first->actions().updating());

    ASSERT_TRUE(waitFor([&] { return !first->actions().gitBusy(); }, 30000));
    EXPECT_EQ(pressAndRead(*second, [&] { internals(*second).saveBtn()->click(); }), "✓  Saved: meanwhile");
}

// The first Save of a repository that has never staged anything: there is no index to copy yet.
TEST(GitButtons, TheFirstSaveOfANewRepository) {
    Sandbox box;
    QDir().mkpath(box.path("fresh"));
    git(box.path("fresh"), {"init", "-q"});
    writeFile(box.path("fresh/a.txt"), "a");
    ASSERT_FALSE(QFileInfo::exists(box.path("fresh/.git/index")));
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, box.path("fresh")));
    internals(*panel).commitField()->setText("start");
    EXPECT_EQ(pressAndRead(*panel, [&] { internals(*panel).saveBtn()->click(); }), "✓  Saved: start");
    EXPECT_EQ(git(box.path("fresh"), {"log", "--pretty=%s"}), "start");
    EXPECT_EQ(git(box.path("fresh"), {"status", "--porcelain"}), "");
}

// The draft typed for one repository stays with it: a Save in the next repository the shell
// enters does not commit there with it, and the draft is back when the shell returns.
TEST(GitButtons, ADraftBelongsToTheRepositoryItWasTypedFor) {
    Sandbox box;
    const QString hang = makeRepo(box, "hang");
    const QString simple = makeRepo(box, "simple");
    writeFile(hang + "/h.txt", "h");
    writeFile(simple + "/s.txt", "s");
    const QString simpleHead = git(simple, {"rev-parse", "HEAD"});
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, hang));
    QLineEdit* field = internals(*panel).commitField();
    QTest::keyClicks(field, "meant for hang");

    panel->updateCwd(simple);
    ASSERT_TRUE(waitFor([&] { return !panel->model().awaitingStatus() && !panel->model().isRefreshing(); }));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(pressAndRead(*panel, [&] { internals(*panel).saveBtn()->click(); }),
              "Please describe what you changed first.");
    EXPECT_EQ(git(simple, {"rev-parse", "HEAD"}), simpleHead);
    QTest::keyClicks(field, "simple's own");

    panel->updateCwd(hang);
    ASSERT_TRUE(waitFor([&] { return !panel->model().awaitingStatus() && !panel->model().isRefreshing(); }));
    EXPECT_EQ(field->text(), "meant for hang");
    EXPECT_EQ(pressAndRead(*panel, [&] { internals(*panel).saveBtn()->click(); }),
              "✓  Saved: meant for hang");
    EXPECT_EQ(git(hang, {"log", "-1", "--pretty=%s"}), "meant for hang");

    panel->updateCwd(simple);
    ASSERT_TRUE(waitFor([&] { return !panel->model().awaitingStatus() && !panel->model().isRefreshing(); }));
    EXPECT_EQ(field->text(), "simple's own");
    EXPECT_EQ(git(simple, {"rev-parse", "HEAD"}), simpleHead);
}

// What a press reads before the user's git work (the door's look at git's files, the undo
// question) runs no program the repository's files name, whichever it names: a press refused
// during a merge runs none, nor does the question, nor the question in a partial clone missing a
// commit, where git itself would fetch it through the configured upload-pack.
TEST(GitButtons, WhatAPressReadsFirstRunsNoProgramTheRepositoryNames) {
    Sandbox box;
    const QString markers = box.path("markers");
    QDir().mkpath(markers);
    const auto ran = [&] { return !QDir(markers).entryList(QDir::Files).isEmpty(); };
    const auto forget = [&] {
        for (const QString& marker : QDir(markers).entryList(QDir::Files))
            QFile::remove(markers + "/" + marker);
    };
    const QString program = box.path("program");
    writeFile(program, "#!/bin/sh\ntouch '" + QFile::encodeName(markers) + "/ran'\nexec cat\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString hooks = box.path("hooks");
    QDir().mkpath(hooks);
    for (const char* hook : {"pre-commit", "prepare-commit-msg", "commit-msg", "post-commit", "pre-push",
                             "post-merge", "post-checkout", "post-rewrite", "pre-rebase",
                             "reference-transaction", "post-index-change", "pre-auto-gc"})
        QFile::copy(program, hooks + "/" + hook);

    const QString repo = divergedRepo(box, "r");
    EXPECT_NE(gitStatus(repo, {"merge", "-q", "theirs"}), 0);
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char*, QString>>{{"core.fsmonitor", program},
                                                                {"core.hooksPath", hooks},
                                                                {"filter.evil.clean", program},
                                                                {"filter.evil.smudge", program},
                                                                {"filter.evil.required", "true"},
                                                                {"diff.evil.textconv", program},
                                                                {"diff.external", program},
                                                                {"merge.evil.driver", program},
                                                                {"core.pager", program},
                                                                {"core.editor", program},
                                                                {"sequence.editor", program},
                                                                {"gpg.program", program},
                                                                {"commit.gpgSign", "true"},
                                                                {"log.showSignature", "true"},
                                                                {"credential.helper", "!" + program},
                                                                {"core.askPass", program},
                                                                {"core.sshCommand", program},
                                                                {"core.alternateRefsCommand", program},
                                                                {"remote.origin.uploadpack", program},
                                                                {"remote.origin.receivepack", program}})
        git(repo, {"config", key, value});
    writeFile(repo + "/.git/info/attributes", "* filter=evil diff=evil merge=evil\n");
    runGitUntil(box, repo, {"status"}, ran);
    ASSERT_TRUE(ran()) << "the repository is not hostile";
    forget();

    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    GitPanelActions& actions = panel->actions();
    internals(*panel).repoNameField()->setText("new-project");
    const QString refusal = inProgressRefusal(GitInProgress::merge)();
    for (GitButton button : kGitButtons) {
        QAbstractButton* control = internals(*panel).buttonFor(button);
        SCOPED_TRACE(control->text().toStdString());
        internals(*panel).commitField()->setText("not to be saved");
        EXPECT_EQ(pressAndRead(*panel, [control] { control->click(); }), refusal);
        EXPECT_FALSE(ran());
    }

    // The merge ended in the terminal: the undo question, about a commit already uploaded.
    git(repo, {"-c", "core.hooksPath=/dev/null", "-c", "core.fsmonitor=false", "merge", "--abort"});
    forget();
    ASSERT_TRUE(waitFor(
        [&] { return panel->model().shown().operation.isEmpty() && !panel->model().isRefreshing(); }));
    actions.undoCommitClicked();
    ASSERT_TRUE(waitFor([&] { return actions.undoConfirming() && !actions.gitBusy(); }));
    EXPECT_TRUE(actions.feedback().text().contains("origin/main")) << actions.feedback().text().toStdString();
    actions.resetUndoConfirmState();
    EXPECT_FALSE(ran());

    // A partial clone, and a remote-tracking branch whose commit is missing: git would fetch it to
    // tell whether HEAD's commit is on the remote. The question cannot be asked for certain then.
    git(repo, {"config", "core.repositoryformatversion", "1"});
    git(repo, {"config", "extensions.partialClone", "origin"});
    git(repo, {"config", "remote.origin.promisor", "true"});
    const QString gone = git(repo, {"commit-tree", "--no-gpg-sign", "-p", "HEAD", "-m", "fetched later",
                                    git(repo, {"rev-parse", "HEAD^{tree}"})});
    git(repo, {"-c", "core.hooksPath=/dev/null", "update-ref", "refs/remotes/origin/later", gone});
    ASSERT_TRUE(QFile::remove(repo + "/.git/objects/" + gone.left(2) + "/" + gone.mid(2)));
    forget();
    runGitUntil(box, repo, {"branch", "-r", "--contains", "HEAD"}, ran);
    ASSERT_TRUE(ran()) << "git does not fetch the missing commit";
    forget();
    panel->refresh();
    ASSERT_TRUE(waitFor([&] { return panel->model().shown().promisor && !panel->model().isRefreshing(); }));
    EXPECT_NE(pressAndRead(*panel, [&] { actions.undoCommitClicked(); }), "·");
    EXPECT_FALSE(actions.undoConfirming());
    EXPECT_FALSE(ran());
}

// The "Sure?" appears under the pointer: the second click of the double-click that asked is no
// answer, nor is a click too soon after the question. A commit already on the remote is named.
TEST(GitButtons, UndoAsksAndOnlyALaterClickAnswers) {
    Sandbox box;
    QString bare;
    const QString repo = makeClonedRepo(box, "r", &bare);
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    panel->resize(320, 180);
    GitPanelActions& actions = panel->actions();
    // The question must still be open when the test's clicks come, however slow the machine: its
    // expiry is another test's.
    actions.undoConfirmMs = 600000;
    QAbstractButton* undo = internals(*panel).buttonFor(GitButton::undo);
    const QString pushed = git(repo, {"rev-parse", "HEAD"});

    // The user's double-click, as the window system delivers it (the second press comes as a
    // double-click), with the desktop's own double-click time.
    actions.undoAnswerDelayMs = -1;
    QTest::mousePress(undo, Qt::LeftButton);
    QTest::mouseRelease(undo, Qt::LeftButton);
    QTest::mouseDClick(undo, Qt::LeftButton);
    QTest::mouseRelease(undo, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return actions.undoConfirming() && !actions.gitBusy(); }));
    EXPECT_EQ(undo->text(), "Sure?");
    EXPECT_EQ(actions.feedback().text(),
              "⚠  This commit is already uploaded (origin/main): undoing it here does not take it back "
              "there. Click again to undo it anyway.");
    // The warning above pushes the question down; a short panel scrolls it back into view.
    QWidget* viewport = internals(*panel).scrollView()->viewport();
    EXPECT_TRUE(waitFor(
        [&] { return viewport->rect().contains(QRect(undo->mapTo(viewport, QPoint(0, 0)), undo->size())); }));
    // A click that comes sooner than a double-click's time after the question appeared.
    actions.undoAnswerDelayMs = 60000;
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_TRUE(actions.undoConfirming());
    EXPECT_FALSE(actions.gitBusy());
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}), pushed);

    // The repository changes while the question waits: the answer undoes nothing.
    commitFile(repo, "late.txt", "x", "made in the terminal");
    actions.undoAnswerDelayMs = 0;
    EXPECT_EQ(pressAndRead(*panel, [&] { QTest::mouseClick(undo, Qt::LeftButton); }),
              "⚠  The last commit changed meanwhile: nothing was undone.");
    EXPECT_EQ(git(repo, {"log", "-1", "--pretty=%s"}), "made in the terminal");

    // A commit only here: no warning, and the answer undoes it.
    ASSERT_TRUE(
        waitFor([&] { return panel->model().lastCommitSummary().value_or("").endsWith("terminal"); }));
    actions.showFeedback(QStringLiteral("·"), true);
    QTest::mouseClick(undo, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return actions.undoConfirming() && !actions.gitBusy(); }));
    EXPECT_EQ(actions.feedback().text(), "·");
    EXPECT_EQ(pressAndRead(*panel, [&] { QTest::mouseClick(undo, Qt::LeftButton); }), "Commit undone");
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}), pushed);

    // A commit the panel has not shown yet is not asked about. A fetch still under way when the
    // panel stops would read the repository again once it ends: the commit comes after it.
    panel->stopRefreshing();
    ASSERT_TRUE(waitFor([&] { return !panel->model().isFetching() && !panel->model().isRefreshing(); }));
    commitFile(repo, "unseen.txt", "x", "not shown yet");
    EXPECT_EQ(pressAndRead(*panel, [&] { QTest::mouseClick(undo, Qt::LeftButton); }),
              "⚠  The last commit changed meanwhile: nothing was undone.");
    EXPECT_FALSE(actions.undoConfirming());
}

// A pull that fails is rolled back whichever way the user pulls (merge or rebase), and what the
// user had staged comes back staged.
TEST(GitButtons, UpdateRollsBackAFailedRebaseAndKeepsTheStaging) {
    Sandbox box;
    QString bare;
    const QString repo = makeClonedRepo(box, "r", &bare);
    const QString other = cloneOf(box, bare, "other");
    pushFile(other, "README.md", "theirs\n", "theirs");
    commitFile(repo, "README.md", "ours\n", "ours");
    git(repo, {"config", "pull.rebase", "true"});
    commitFile(repo, "half.txt", "one\n", "half");
    writeFile(repo + "/half.txt", "one\ntwo\n");
    writeFile(repo + "/staged.txt", "staged\n");
    git(repo, {"add", "staged.txt"});
    const QString head = git(repo, {"rev-parse", "HEAD"});
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));

    EXPECT_EQ(pressAndRead(*panel, [&] { panel->actions().updateClicked(); }),
              "⚠  Not updated: the new changes conflict with yours in README.md.\n"
              "Everything is as it was; merge them in the terminal (git pull).");
    EXPECT_FALSE(QFileInfo::exists(repo + "/.git/rebase-merge"));
    EXPECT_FALSE(QFileInfo::exists(repo + "/.git/rebase-apply"));
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}), head);
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "M half.txt\nA  staged.txt"); // (the first blank trimmed)
    EXPECT_EQ(git(repo, {"stash", "list"}), "");

    // Pulled for real (no conflict), the staging comes back as it was too.
    git(repo, {"reset", "-q", "--hard", "origin/main"});
    pushFile(other, "more.txt", "more\n", "more");
    writeFile(repo + "/staged.txt", "staged\n");
    git(repo, {"add", "staged.txt"});
    writeFile(repo + "/README.md", "edited\n");
    EXPECT_EQ(pressAndRead(*panel, [&] { panel->actions().updateClicked(); }), "✓  Updated!");
    EXPECT_TRUE(QFileInfo::exists(repo + "/more.txt"));
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "M README.md\nA  staged.txt");
}

// An update against a remote that never answers ends within the network limit, the fetch and the
// pull together; while it runs the panel says what it is doing (never "all saved" over changes put
// aside), and at its end the edit is back and the panel names the limit.
TEST(GitButtons, AnUpdateAgainstARemoteThatNeverAnswersEndsWithinTheLimitWithTheEditBack) {
    struct Case {
        const char* name;
        bool fetchAnswers; // the fetch is refused at once; only the pull meets the silent remote
        QString saidWhileRunning;
    };
    const Case cases[] = {
        {"silent from the start", false, "⏳  Updating: asking the remote for new commits (at most 3 s)…"},
        {"silent from the pull on", true,
         "⏳  Updating (at most 3 s): your uncommitted changes are put aside until it ends…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const QString repo = makeClonedRepo(box, "r");
        writeFile(repo + "/README.md", "my edit\n");
        LocalHttpServer remote(!c.fetchAnswers);
        remote.handler = [&remote](const LocalHttpServer::Request&) {
            remote.fallSilent();
            return LocalHttpServer::Response{404, "no such repository", {}};
        };
        pointOriginAt(repo, remote.url());
        auto panel = makePanel();
        ASSERT_TRUE(showFolder(*panel, repo));
        panel->model().timeLimits.networkMs = 3000;
        panel->actions().showFeedback(QStringLiteral("·"), true);
        panel->actions().updateClicked();
        QStringList said;
        const auto statusNow = [&] {
            const QString text = internals(*panel).statusLabel()->text();
            if (said.isEmpty() || said.back() != text) said << text;
            return text;
        };
        ASSERT_TRUE(waitFor([&] { return statusNow() == c.saidWhileRunning; }, 20000))
            << said.join(" | ").toStdString();
        ASSERT_TRUE(waitFor(
            [&] {
                statusNow();
                return !panel->actions().gitBusy();
            },
            30000));
        for (const QString& text : said) EXPECT_FALSE(text.contains("nothing to do")) << text.toStdString();
        EXPECT_EQ(panel->actions().feedback().text(),
                  "⚠  Not updated: the remote did not answer within 3 s. Your changes are as they were.");
        EXPECT_FALSE(panel->actions().feedback().success);
        EXPECT_EQ(readFile(repo + "/README.md"), "my edit\n");
        EXPECT_EQ(git(repo, {"stash", "list"}), "");
        ASSERT_TRUE(waitFor([&] { return statusNow() == "1 file changed"; }))
            << said.join(" | ").toStdString();
    }
}

// git's explanation of a stale lock runs over seven lines with a long path in them: all of it
// shows, wrapped, the label as tall as its text, inside an area that scrolls when it is taller
// than the panel.
TEST(GitButtons, ALongErrorIsShownWhole) {
    Sandbox box;
    const QString deep = box.path("a-folder-with-a-rather-long-name/and-another-one-below-it/project");
    QDir().mkpath(deep);
    git(deep, {"init", "-q"});
    writeFile(deep + "/f.txt", "f");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, deep));
    // A lock left behind by a git that was killed.
    pressAndRead(*panel, [&] {
        writeFile(deep + "/.git/index.lock", "");
        internals(*panel).commitField()->setText("x");
        internals(*panel).saveBtn()->click();
    });
    QLabel* label = internals(*panel).feedbackLabel();
    QScrollArea* area = internals(*panel).feedbackScroll();
    ASSERT_TRUE(waitFor([&] { return area->isVisible() && label->width() > 0; }));
    EXPECT_TRUE(label->text().contains(deep + "/.git/index.lock")) << label->text().toStdString();
    EXPECT_GT(label->heightForWidth(label->width()), label->fontMetrics().lineSpacing() * 3)
        << "several lines";
    // Laid out (the cards settle after the text arrives): as tall as its text, and the area shows
    // all of it or scrolls to the rest.
    EXPECT_TRUE(waitFor([&] {
        const int needed = label->heightForWidth(label->width());
        return label->height() >= needed &&
               (area->height() >= needed || area->verticalScrollBar()->maximum() > 0);
    })) << label->height()
        << " of " << label->heightForWidth(label->width());

    // The lock gone, the same Save succeeds: its short outcome leaves no room of the long one's.
    const QString error = label->text();
    ASSERT_TRUE(QFile::remove(deep + "/.git/index.lock"));
    EXPECT_EQ(pressAndRead(*panel, [&] { internals(*panel).saveBtn()->click(); }), "✓  Saved: x");
    EXPECT_TRUE(waitFor([&] { return area->height() < label->fontMetrics().lineSpacing() * 2; }))
        << area->height();
    panel->actions().showFeedback(error, false);
    ASSERT_TRUE(waitFor([&] { return label->height() >= label->heightForWidth(label->width()); }));

    // Squeezed below the error's height, the area scrolls to the rest of it.
    panel->resize(200, 140);
    ASSERT_TRUE(waitFor([&] { return label->height() >= label->heightForWidth(label->width()); }));
    EXPECT_TRUE(waitFor([&] { return area->verticalScrollBar()->maximum() > 0; }));
}

TEST(GitButtons, AWordLongerThanALineWrapsInsteadOfBeingCut) {
    // The feedback line's label: git's words hold paths longer than the panel is wide.
    chrome::WrappedText label(QFont(), UiRole::text, Qt::AlignLeft | Qt::AlignTop);
    label.setText(QString(300, QLatin1Char('x')) + " and a few words after it");
    label.resize(120, 20);
    const QFontMetricsF metrics(label.font());
    const int lines = int(label.heightForWidth(120) / metrics.height());
    EXPECT_GE(lines, int(300 * metrics.horizontalAdvance('x') / 120));
    label.setText("one line");
    EXPECT_LT(label.heightForWidth(400), 2 * metrics.height());
}

// The repository's name is what tells the user where Save acts: shown whole whenever it fits.
TEST(GitButtons, TheRepositoryNameIsShownWholeWhenItFits) {
    Sandbox box;
    auto panel = makePanel();
    for (const char* name : {"simple", "project", "cp", "x", "Dunmar-notes", "ÄÖÜ-名前"}) {
        SCOPED_TRACE(name);
        const QString repo = makeRepo(box, QString::fromUtf8(name));
        git(repo, {"checkout", "-q", "-b", "feature/a-branch-with-a-long-name"});
        ASSERT_TRUE(showFolder(*panel, repo));
        const auto* label = qobject_cast<chrome::ElidedLabel*>(internals(*panel).projectLabel());
        ASSERT_TRUE(label);
        ASSERT_TRUE(waitFor([&] { return label->text() == QString::fromUtf8(name); }));
        EXPECT_TRUE(waitFor([&] { return label->shownText() == QString::fromUtf8(name); }))
            << label->shownText().toStdString() << " in " << label->width();
    }

    // A name longer than the header is cut, and the branch keeps room beside it: it says where
    // Save commits too.
    const QString longName = QStringLiteral("project-with-a-very-long-name-").repeated(7).left(200);
    const QString repo = makeRepo(box, longName);
    git(repo, {"checkout", "-q", "--detach"});
    ASSERT_TRUE(showFolder(*panel, repo));
    const auto* label = qobject_cast<chrome::ElidedLabel*>(internals(*panel).projectLabel());
    QLabel* badge = internals(*panel).branchBadge();
    ASSERT_TRUE(waitFor([&] { return label->text() == longName; }));
    EXPECT_TRUE(waitFor([&] {
        return label->shownText().endsWith(QStringLiteral("…")) && badge->isVisible() &&
               badge->width() >= badge->fontMetrics().horizontalAdvance(QStringLiteral(" detached"));
    })) << label->shownText().toStdString()
        << ", branch " << badge->width();
}
