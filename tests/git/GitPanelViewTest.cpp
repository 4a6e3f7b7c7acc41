// The git panel as a view: which card shows in which state of the repository and the sign-in, the
// texts and colours of the header, the undo line, the move buttons, the new-repository overlay and
// the relabelling on a change of language.
#include "git/GitPanelView.h"

#include "GitPanelViewTestSupport.h"
#include "GitTestSupport.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/VertCenteredTextField.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelModel.h"
#include "git/GitPanelStyle.h"
#include "git/GitReader.h"
#include "git/SyncLine.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/GitPanelViewTestAccess.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace gittest;

namespace {

// Which of the four cards are shown. The defaulted equality lets one EXPECT_EQ compare a whole
// expected state.
struct Cards {
    bool noRepo, files, commit, github;
    bool operator==(const Cards&) const = default;
};

// Reads !isHidden(), the widget's own show or hide state. isVisible() would also need the panel
// window and every ancestor on screen.
Cards cardsOf(GitPanelView& p) {
    return {!internals(p).noRepoCard()->isHidden(), !internals(p).filesCard()->isHidden(),
            !internals(p).commitCard()->isHidden(), !internals(p).githubCard()->isHidden()};
}

// Lets gtest print a Cards value by field name in a failure message instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Cards& c) {
    return os << "noRepo " << c.noRepo << " files " << c.files << " commit " << c.commit << " github "
              << c.github;
}

// The WindowText role of the label's palette, the colour the tests compare against a theme ink.
QColor colorOf(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

} // namespace

// With no folder shown yet, only the header is up: no card, no project name, no move buttons and
// no overlay.
TEST(GitPanelView, AFreshPanelShowsOnlyItsHeader) {
    auto panel = makePanel();
    EXPECT_FALSE(internals(*panel).headerCard()->isHidden());
    EXPECT_EQ(cardsOf(*panel), (Cards{false, false, false, false}));
    EXPECT_TRUE(internals(*panel).projectLabel()->text().isEmpty());
    // Either an empty status or the no-tracking text passes.
    EXPECT_TRUE(internals(*panel).statusLabel()->text().isEmpty() ||
                internals(*panel).statusLabel()->text() == qs(Loc::noTracking()));
    EXPECT_TRUE(internals(*panel).moveUpBtn()->isHidden());
    EXPECT_TRUE(internals(*panel).moveDownBtn()->isHidden());
    EXPECT_TRUE(internals(*panel).newRepoOverlay()->isHidden());
}

// One folder per repository state, all shown in turn in the same panel.
TEST(GitPanelView, CardsHeaderTextsAndColoursFollowTheRepositoryState) {
    Sandbox box;
    // A plain folder with no repository, which should bring up only the no-repository card.
    QDir().mkpath(box.path("plain"));
    const QString clean = makeRepo(box, "clean");
    const QString one = makeRepo(box, "one");
    writeFile(one + "/a.txt", "a");
    const QString two = makeRepo(box, "two");
    writeFile(two + "/a.txt", "a");
    writeFile(two + "/b.txt", "b");
    const QString detached = makeRepo(box, "detached");
    // Detaching puts HEAD on the commit with no branch, so the badge must name the short hash
    // instead of a branch.
    git(detached, {"checkout", "-q", "--detach"});

    // One row of expectations per folder: the cards, the status text and its ink, and the badge
    // text with its padding spaces.
    struct Case {
        QString folder;
        Cards cards;
        QString status;
        theme::Ink statusColor;
        QString badge; // "" for a hidden badge
    };
    // The two changed repositories check the count and its singular and plural: one untracked file
    // gives "1 file changed", two give "2 files changed".
    const Case cases[] = {
        {box.path("plain"),
         {true, false, false, false},
         "No tracking — start it with the button",
         gitstyle::kStatusNoTracking,
         ""},
        {clean,
         {false, false, true, true},
         "✅  All saved — nothing to do",
         gitstyle::kStatusAllSaved,
         " main "},
        {one, {false, true, true, true}, "1 file changed", gitstyle::kStatusChanges, " main "},
        {two, {false, true, true, true}, "2 files changed", gitstyle::kStatusChanges, " main "},
        {detached,
         {false, false, true, true},
         "✅  All saved — nothing to do",
         gitstyle::kStatusAllSaved,
         " detached at " + git(detached, {"rev-parse", "--short", "HEAD"}) + " "},
    };
    // A single panel runs through all cases, so each showFolder must replace everything the
    // previous folder left behind.
    auto panel = makePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        ASSERT_TRUE(showFolder(*panel, c.folder));
        // The project label is the last component of the folder path, e.g. "clean" or "detached".
        EXPECT_EQ(internals(*panel).projectLabel()->text(), QFileInfo(c.folder).fileName());
        EXPECT_EQ(cardsOf(*panel), c.cards);
        EXPECT_EQ(internals(*panel).statusLabel()->text(), c.status);
        EXPECT_EQ(colorOf(internals(*panel).statusLabel()), c.statusColor.color());
        // The badge is hidden exactly when the expected badge text is empty.
        EXPECT_EQ(internals(*panel).branchBadge()->isHidden(), c.badge.isEmpty());
        if (!c.badge.isEmpty()) {
            EXPECT_EQ(internals(*panel).branchBadge()->text(), c.badge);
        }
    }
}

// The code-hosting card depends on two things: whether a token is set, and how the repository
// stands against its remote.
TEST(GitPanelView, TheCodeHostingCardFollowsTheSignInAndTheSyncLine) {
    Sandbox box;
    QString bare;
    // The bare repository is the shared remote. "other" is a second clone of it, used to push from
    // elsewhere. "local" has no remote at all.
    const QString repo = makeClonedRepo(box, "synced", &bare);
    const QString other = cloneOf(box, bare, "other");
    const QString local = makeRepo(box, "local");

    auto panel = makePanel();
    // One local commit that is not pushed, so the repository is one ahead of its remote.
    commitFile(repo, "early.txt", "e", "early");
    ASSERT_TRUE(showFolder(*panel, repo));
    EXPECT_FALSE(internals(*panel).githubAuthStack()->isHidden()) << "signed out: the token form";
    EXPECT_TRUE(internals(*panel).githubConnectedStack()->isHidden());
    // Signed out, git still knows what is not pushed: the line and the upload button show.
    EXPECT_FALSE(internals(*panel).githubSyncStack()->isHidden());
    // Git can count what is unpushed without a sign-in, so the count shows while signed out.
    EXPECT_EQ(internals(*panel).githubSyncLabel()->text(), "↑ 1 change to push");
    EXPECT_FALSE(internals(*panel).uploadBtn()->isHidden());
    EXPECT_TRUE(internals(*panel).updateBtn()->isHidden());
    // A repository with no remote, shown while signed out.
    ASSERT_TRUE(showFolder(*panel, local));
    EXPECT_TRUE(internals(*panel).githubSyncStack()->isHidden()) << "no remote, signed out: nothing to sync";
    // Drops the "early" commit so the repository matches its remote again before the ahead and
    // behind case is built below.
    git(repo, {"reset", "-q", "--hard", "HEAD~1"});
    // The token field masks what is typed.
    EXPECT_EQ(internals(*panel).tokenField()->echoMode(), QLineEdit::Password);
    QList<QUrl> opened;
    // The opener is replaced with a recorder, so the click opens no browser. The test checks that
    // exactly the token page was asked for.
    panel->actions().openUrl = [&](const QUrl& url) { opened << url; };
    internals(*panel).tokenLinkBtn()->click();
    EXPECT_EQ(opened, QList<QUrl>{panel->model().github().tokenPageUrl()});

    // After setting the token, the test redraws the card by hand with updateGithubCard before
    // checking it.
    panel->model().github().setToken("ghp_test");
    internals(*panel).updateGithubCard();
    EXPECT_TRUE(internals(*panel).githubAuthStack()->isHidden());
    EXPECT_FALSE(internals(*panel).githubConnectedStack()->isHidden());
    // Before any user name is known, the label shows the placeholder "@Connected".
    EXPECT_EQ(internals(*panel).githubUserLabel()->text(), "🔗  @Connected") << "the user is not known yet";

    // Ahead, behind and without a remote: the sync line and which button shows.
    commitFile(repo, "mine.txt", "m", "mine");
    // After the fetch, the repository is both one ahead and one behind its remote.
    pushFile(other, "theirs.txt", "t", "theirs");
    git(repo, {"fetch", "-q"});
    struct Case {
        QString folder;
        SyncLine line;
    };
    // The expected texts, inks and buttons come from syncLineFor. The test therefore checks that
    // the view shows what SyncLine computes, not fixed strings.
    const Case cases[] = {{repo, syncLineFor(true, 1, 1)}, {local, syncLineFor(false, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        ASSERT_TRUE(showFolder(*panel, c.folder));
        EXPECT_EQ(internals(*panel).githubSyncLabel()->text(), c.line.text);
        EXPECT_EQ(colorOf(internals(*panel).githubSyncLabel()), c.line.color.color());
        // Each button's visibility must match the flag the SyncLine carries for it.
        EXPECT_EQ(!internals(*panel).uploadBtn()->isHidden(), c.line.uploadVisible);
        EXPECT_EQ(!internals(*panel).updateBtn()->isHidden(), c.line.updateVisible);
    }
    // Signs out so the token set above does not stay set after this test.
    panel->model().github().logout();
}

// The undo line shows "<hash> <subject>" whole up to 35 characters; anything longer is cut to 35
// plus "…".
TEST(GitPanelView, TheLastCommitIsShortenedAfter35Characters) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    // The short hash length is read from git instead of assumed, since git may lengthen it.
    const QString hash = git(repo, {"rev-parse", "--short", "HEAD"}).trimmed();
    // "<hash> <subject>": a subject that makes 35 characters stands whole, one more is cut.
    const int fits = 35 - static_cast<int>(hash.size()) - 1;
    commitFile(repo, "a.txt", "a", QString(fits, QLatin1Char('x')));
    ASSERT_TRUE(refreshed(*panel));
    const QString summary35 = *panel->model().lastCommitSummary();
    ASSERT_EQ(summary35.size(), 35);
    EXPECT_EQ(internals(*panel).undoCommitLabel()->text(), summary35);
    commitFile(repo, "b.txt", "b", QString(fits + 1, QLatin1Char('y')));
    ASSERT_TRUE(refreshed(*panel));
    const QString summary36 = *panel->model().lastCommitSummary();
    ASSERT_EQ(summary36.size(), 36);
    // The 36-character summary shows as its first 35 characters followed by "…".
    EXPECT_EQ(internals(*panel).undoCommitLabel()->text(), summary36.left(35) + "…");
    EXPECT_FALSE(internals(*panel).undoCommitRow()->isHidden());

    // A repository without commits has no undo line.
    const QString empty = box.path("empty");
    // A freshly initialised repository has no commit, so nothing can be undone.
    QDir().mkpath(empty);
    git(empty, {"init", "-q"});
    ASSERT_TRUE(showFolder(*panel, empty));
    EXPECT_TRUE(internals(*panel).undoCommitRow()->isHidden());
}

// The move buttons show only when at least one direction is possible. A disabled one is dimmed to
// 0.35 opacity.
TEST(GitPanelView, MoveButtonsShowWhenThePanelCanMove) {
    auto panel = makePanel();
    struct Case {
        bool up, down, shown;
        double upAlpha, downAlpha;
    };
    // Neither direction hides both buttons. One direction shows both, with the impossible one
    // disabled and dimmed. Both directions show both at full opacity.
    for (const Case& c : {Case{false, false, false, 0, 0}, Case{true, false, true, 1.0, 0.35},
                          Case{false, true, true, 0.35, 1.0}, Case{true, true, true, 1.0, 1.0}}) {
        SCOPED_TRACE(testing::Message() << "up " << c.up << " down " << c.down);
        panel->setMoveButtonsEnabled(c.up, c.down);
        EXPECT_EQ(!internals(*panel).moveUpBtn()->isHidden(), c.shown);
        EXPECT_EQ(!internals(*panel).moveDownBtn()->isHidden(), c.shown);
        // Enabled state and opacity are only checked for shown buttons.
        if (!c.shown) continue;
        EXPECT_EQ(internals(*panel).moveUpBtn()->isEnabled(), c.up);
        EXPECT_EQ(internals(*panel).moveDownBtn()->isEnabled(), c.down);
        EXPECT_DOUBLE_EQ(chrome::widgetAlpha(internals(*panel).moveUpBtn()), c.upAlpha);
        EXPECT_DOUBLE_EQ(chrome::widgetAlpha(internals(*panel).moveDownBtn()), c.downAlpha);
    }
    // Both sit 6 px below the top edge at the right end.
    EXPECT_EQ(internals(*panel).moveUpBtn()->geometry(), QRect(320 - 46, 6, 18, 18));
    // In a panel 320 px wide: up spans x 274 to 291 and down spans 298 to 315. That leaves a 6 px
    // gap between them and 4 px at the right edge.
    EXPECT_EQ(internals(*panel).moveDownBtn()->geometry(), QRect(320 - 22, 6, 18, 18));
    int ups = 0;
    // onMoveUp is the panel's outward callback. A single click must call it exactly once.
    panel->onMoveUp = [&] { ++ups; };
    panel->setMoveButtonsEnabled(true, true);
    internals(*panel).moveUpBtn()->click();
    EXPECT_EQ(ups, 1);
}

// The overlay opens prefilled from the folder, with private as the default and exactly one of the
// two visibility choices checked at any time.
TEST(GitPanelView, TheNewRepositoryOverlayIsPrefilledAndHasOneVisibility) {
    Sandbox box;
    const QString app = box.path("app");
    QDir().mkpath(app);
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, app));
    // The name field takes the folder's name, and the overlay is 24 px narrower than the panel.
    internals(*panel).showNewRepoOverlay();
    EXPECT_TRUE(internals(*panel).newRepoOverlayVisible());
    EXPECT_FALSE(internals(*panel).newRepoOverlay()->isHidden());
    EXPECT_EQ(internals(*panel).repoNameField()->text(), "app");
    EXPECT_EQ(internals(*panel).newRepoOverlay()->width(), 320 - 24);
    EXPECT_TRUE(internals(*panel).repoIsPrivate());

    // An empty name is refused with a shake of the button.
    internals(*panel).repoNameField()->setText("  ");
    internals(*panel).repoCreateBtn()->click();
    EXPECT_TRUE(testsupport::isAnimating(internals(*panel).repoCreateBtn()));
    EXPECT_FALSE(panel->actions().creatingRepo());
    // The test waits out the shake so it does not overlap the steps below.
    EXPECT_TRUE(testsupport::waitForAnimationsToEnd({panel.get()}));

    // Public and private act as an exclusive pair: checking one unchecks the other, and
    // repoIsPrivate follows.
    internals(*panel).repoPublicBtn()->click();
    EXPECT_FALSE(internals(*panel).repoIsPrivate());
    EXPECT_TRUE(internals(*panel).repoPublicBtn()->isChecked());
    EXPECT_FALSE(internals(*panel).repoPrivateBtn()->isChecked());
    internals(*panel).repoPrivateBtn()->click();
    EXPECT_TRUE(internals(*panel).repoIsPrivate());
    EXPECT_FALSE(internals(*panel).repoPublicBtn()->isChecked());
    EXPECT_TRUE(internals(*panel).repoPrivateBtn()->isChecked());

    // The visible flag drops at once, but the widget itself is hidden only later, hence the wait.
    internals(*panel).newRepoCancelBtn()->click();
    EXPECT_FALSE(internals(*panel).newRepoOverlayVisible());
    EXPECT_TRUE(waitFor([&] { return internals(*panel).newRepoOverlay()->isHidden(); }));
}

// English texts and the status colour are recorded first, to compare after the switch.
TEST(GitPanelView, AChangeOfLanguageRelabelsAtOnce) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    writeFile(repo + "/a.txt", "a");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    const QString englishSave = internals(*panel).saveBtn()->text();
    const QString englishStatus = internals(*panel).statusLabel()->text();
    const QColor statusColor = colorOf(internals(*panel).statusLabel());

    // Posting the notifier right after the switch must relabel at once: everything is checked with
    // no wait.
    useLanguage("de");
    LanguageNotifier::shared().post();
    EXPECT_EQ(internals(*panel).saveBtn()->text(), qs(Loc::save()));
    EXPECT_NE(internals(*panel).saveBtn()->text(), englishSave);
    // The repository has one changed file, so the German status is filesChanged(1).
    EXPECT_EQ(internals(*panel).statusLabel()->text(), qs(Loc::filesChanged(1)));
    EXPECT_NE(internals(*panel).statusLabel()->text(), englishStatus);
    EXPECT_EQ(colorOf(internals(*panel).statusLabel()), statusColor) << "only the text changes";
    EXPECT_EQ(internals(*panel).noRepoTitleLabel()->text(), qs(Loc::noProjectYet()));
    EXPECT_EQ(internals(*panel).filesHeaderLabel()->text(), qs(Loc::changedFiles()));
    EXPECT_EQ(internals(*panel).commitField()->placeholderText(), qs(Loc::commitPlaceholder()));
    // The "&" of "Erstellen & hochladen" is shown, not taken for a mnemonic.
    EXPECT_EQ(internals(*panel).repoCreateBtn()->text(), qs(Loc::createAndUpload()).replace("&", "&&"));
    // English is restored so later tests, which compare English literals, see English texts.
    useLanguage("en");
    LanguageNotifier::shared().post();
}

// The window is activated first so that focus checks reflect real keyboard focus.
TEST(GitPanelView, AfterSaveTheKeyboardIsInTheMessageFieldAndTwoSpacesUndoNothing) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    writeFile(repo + "/a.txt", "a");
    auto panel = makePanel();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    ASSERT_TRUE(showFolder(*panel, repo));
    VertCenteredTextField* field = internals(*panel).commitField();
    field->setFocus();
    // Typing and pressing Return commits the message.
    QTest::keyClicks(field, "add a");
    QTest::keyClick(field, Qt::Key_Return);
    // The test waits for both the save and the refresh that follows it to end.
    ASSERT_TRUE(waitFor([&] { return !panel->actions().saving() && !panel->model().isRefreshing(); }));
    ASSERT_EQ(git(repo, {"log", "-1", "--pretty=%s"}), "add a");
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(internals(*panel).undoCommitBtn()->hasFocus());

    // The same by the button: the keyboard lands in the field, never on the undo button.
    writeFile(repo + "/b.txt", "b");
    ASSERT_TRUE(refreshed(*panel));
    field->setText("add b");
    internals(*panel).saveBtn()->setFocus();
    // Space on the focused save button presses it, just as a click would.
    QTest::keyClick(internals(*panel).saveBtn(), Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !panel->actions().saving() && !panel->model().isRefreshing(); }));
    ASSERT_EQ(git(repo, {"log", "-1", "--pretty=%s"}), "add b");
    EXPECT_EQ(QApplication::focusWidget(), field);
    // If the focus were on the undo button, these presses would act on it. Instead no undo
    // confirmation starts and the commit stays.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(panel->actions().undoConfirming());
    EXPECT_EQ(git(repo, {"log", "-1", "--pretty=%s"}), "add b") << "the commit stays";
}

// A message pasted into the field is held whole, past a line edit's usual 32,767 characters, and
// committed whole.
TEST(GitPanelView, ALongPastedMessageIsHeldAndCommittedWhole) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    writeFile(repo + "/a.txt", "a");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    QString message = QStringLiteral("Pasted summary");
    // The loop appends " word<i>" until the message holds at least 40,033 characters, well past
    // QLineEdit's default limit of 32,767.
    for (int i = 1; message.size() < 40033; ++i) message += QStringLiteral(" word%1").arg(i);
    VertCenteredTextField* field = internals(*panel).commitField();
    field->setFocus();
    // insert() takes the text as a paste would, in one piece.
    field->insert(message);
    // Had the default length limit held, the text would be shorter than the message.
    EXPECT_EQ(field->text().size(), message.size());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !panel->actions().saving() && !panel->model().isRefreshing(); }));
    // %B gives the full commit message, so the whole text must come back unchanged.
    EXPECT_EQ(git(repo, {"log", "-1", "--format=%B"}), message);
}

// A save runs long in one repository (a hook that waits) while the shell goes on to another: the
// message field takes what is typed there, as that repository's own message; the save finishes with
// the first message only, and each repository keeps its own.
TEST(GitPanelView, TypingWhileAnotherRepositorysSaveRunsIsKept) {
    Sandbox box;
    const QString first = makeRepo(box, "first");
    const QString second = makeRepo(box, "second");
    writeFile(first + "/a.txt", "a");
    writeFile(second + "/b.txt", "b");
    // The hook of the first repository polls for this file. Creating it lets the first save go on.
    const QString release = box.path("release");
    // At most a minute, should the test end before it lets the hook go.
    writeFile(first + "/.git/hooks/pre-commit",
              "#!/bin/sh\nn=0\nwhile [ ! -e '" + release.toUtf8() +
                  "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n");
    // Git runs only an executable hook.
    QFile::setPermissions(first + "/.git/hooks/pre-commit",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto panel = makePanel();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    ASSERT_TRUE(showFolder(*panel, first));
    VertCenteredTextField* field = internals(*panel).commitField();
    field->setFocus();
    QTest::keyClicks(field, "for the first");
    QTest::keyClick(field, Qt::Key_Return);
    // Return starts the save, and the hook now holds it.
    ASSERT_TRUE(panel->actions().saving());

    // The panel switches to the second repository while the first one's save is still running.
    panel->updateCwd(second);
    ASSERT_TRUE(waitFor([&] { return !panel->model().awaitingStatus() && !panel->model().isRefreshing(); }));
    ASSERT_TRUE(panel->actions().saving()) << "the hook holds the first save";
    // The second repository starts with an empty field that is still enabled, despite the save
    // running elsewhere.
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->isEnabled());
    // Clicking gives the field focus before typing.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, "for the second");
    EXPECT_EQ(field->text(), "for the second");
    EXPECT_EQ(QApplication::focusWidget(), field);

    // Creating the file ends the hook's loop. The hook then exits 0, so the first commit goes
    // through.
    writeFile(release, "");
    ASSERT_TRUE(waitFor([&] { return !panel->actions().saving() && !panel->model().isRefreshing(); }, 30000));
    EXPECT_EQ(git(first, {"log", "-1", "--pretty=%s"}), "for the first");
    // The first save ending must not clear or overwrite the message of the repository now shown.
    EXPECT_EQ(field->text(), "for the second");
    // Back in the first repository the field is empty, since its message went into the commit.
    panel->updateCwd(first);
    ASSERT_TRUE(waitFor([&] { return !panel->model().awaitingStatus() && !panel->model().isRefreshing(); }));
    EXPECT_EQ(field->text(), "") << "the first message is in its commit";
    // The second repository's unsent message comes back when the panel returns to it.
    panel->updateCwd(second);
    ASSERT_TRUE(waitFor([&] { return !panel->model().awaitingStatus() && !panel->model().isRefreshing(); }));
    EXPECT_EQ(field->text(), "for the second");
    // Return commits the kept message in the second repository.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !panel->actions().saving() && !panel->model().isRefreshing(); }, 30000));
    EXPECT_EQ(git(second, {"log", "-1", "--pretty=%s"}), "for the second");
}

// A status that fails keeps the previous rows and says so. An unreadable index instead hides the
// list entirely.
TEST(GitPanelView, AFailedStatusSaysSoAndKeepsTheRowsShownBefore) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    writeFile(repo + "/pending.txt", "x");
    writeFile(repo + "/new.txt", "y");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    ASSERT_EQ(internals(*panel).statusLabel()->text(), "2 files changed");

    // A reader that gives no answer (here: one that never ends) says nothing about the files.
    std::optional<HangingReader> hanging(std::in_place);
    panel->model().timeLimits.localMs = 300;
    ASSERT_TRUE(refreshed(*panel));
    // Destroying the reader after the failed refresh lets later refreshes read normally.
    hanging.reset();
    EXPECT_EQ(internals(*panel).statusLabel()->text(), "⚠  git status failed — showing the last state read");
    EXPECT_TRUE(internals(*panel).statusLabel()->toolTip().contains("not read within"));
    EXPECT_FALSE(internals(*panel).filesCard()->isHidden());
    // Both earlier entries are still held after the failure.
    EXPECT_EQ(panel->model().fileEntries().size(), 2u);

    // An index the reader cannot read: said as such, and no list, not even the last one.
    writeFile(repo + "/.git/index", "not an index");
    ASSERT_TRUE(refreshed(*panel));
    EXPECT_TRUE(internals(*panel).statusLabel()->text().startsWith("⚠  Files not shown: "))
        << internals(*panel).statusLabel()->text().toStdString();
    EXPECT_TRUE(internals(*panel).filesCard()->isHidden());

    // A folder whose very first status fails is not "all saved" either.
    const QString broken = makeRepo(box, "broken");
    writeFile(broken + "/.git/index", "not an index");
    ASSERT_TRUE(showFolder(*panel, broken));
    EXPECT_TRUE(internals(*panel).statusLabel()->text().startsWith("⚠  Files not shown: "));
}

// Checked right after updateCwd, with no wait: the new name and "Refreshing…" show, and no card
// from the first folder remains.
TEST(GitPanelView, ANewFolderShowsRefreshingAndNoCardsOfTheOldOne) {
    Sandbox box;
    const QString first = makeRepo(box, "first");
    writeFile(first + "/a.txt", "a");
    const QString second = makeRepo(box, "second");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, first));
    panel->updateCwd(second);
    EXPECT_EQ(internals(*panel).projectLabel()->text(), "second");
    EXPECT_EQ(internals(*panel).statusLabel()->text(), "Refreshing…");
    EXPECT_EQ(cardsOf(*panel), (Cards{false, false, false, false}));
    ASSERT_TRUE(waitFor([&] { return !panel->model().isRefreshing(); }));
    // The second repository has no changes.
    EXPECT_EQ(internals(*panel).statusLabel()->text(), "✅  All saved — nothing to do");
}

// The rows appear whenever the header counts files: after a clean state, and for staged changes in
// a panel as low as the one a default window gives.
TEST(GitPanelView, TheListShowsTheRowsTheHeaderCounts) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    // Three sizes, the last only 180 px high. A new panel for each size reuses one repository,
    // which each pass returns to a clean state at its end.
    for (const QSize size : {QSize(320, 640), QSize(700, 240), QSize(320, 180)}) {
        SCOPED_TRACE(size.height());
        auto panel = makePanel();
        panel->resize(size);
        ASSERT_TRUE(showFolder(*panel, repo));
        ASSERT_EQ(internals(*panel).statusLabel()->text(), "✅  All saved — nothing to do");
        writeFile(repo + "/a.txt", "a");
        writeFile(repo + "/b.txt", "b");
        // One staged file and one untracked file, so the list must show rows of both kinds.
        git(repo, {"add", "b.txt"});
        // The test waits for the model to hold both entries and for the refresh to end.
        ASSERT_TRUE(waitFor(
            [&] { return panel->model().fileEntries().size() == 2 && !panel->model().isRefreshing(); }));
        EXPECT_EQ(internals(*panel).statusLabel()->text(), "2 files changed");
        // The viewport is the visible part of the scroll area.
        QWidget* list = internals(*panel).filesScrollView()->viewport();
        // Shown means drawn: each row lies inside the list's visible part with its full height.
        EXPECT_TRUE(waitFor([&] {
            int drawn = 0;
            for (int i = 0; i < internals(*panel).filesStack()->count(); ++i) {
                QWidget* row = internals(*panel).filesStack()->itemAt(i)->widget();
                // The row's rectangle is mapped into viewport coordinates. contains() then
                // requires the whole row, not just part of it.
                const QRect inList(row->mapTo(list, QPoint(0, 0)), row->size());
                if (row->isVisible() && row->height() > 0 && list->rect().contains(inList)) ++drawn;
            }
            return drawn == 2;
        })) << "list height "
            << list->height();
        // Unstaging and deleting both files leaves the repository clean for the next size.
        git(repo, {"reset", "-q"});
        QFile::remove(repo + "/a.txt");
        QFile::remove(repo + "/b.txt");
    }
}
