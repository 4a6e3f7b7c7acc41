// The tabs of the running controller: opening, closing with the last-tab rule, moving, switching
// with the cross-fade, titles, and the shell ending.
#include "AppTestSupport.h"
#include "actions/ChordText.h"
#include "app/settings/PaneSettingsFromStore.h"
#include "app/window/ContentView.h"
#include "chrome/AlertSheetView.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/FooterBarView.h"
#include "chrome/GearButton.h"
#include "chrome/HeaderBarView.h"
#include "chrome/HorizontalScrollArea.h"
#include "chrome/HoverButton.h"
#include "chrome/ModalKeys.h"
#include "chrome/QuitButton.h"
#include "localisation/LanguageFonts.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocTable.h"
#include "palette/PaletteCommandRows.h"
#include "support/FooterBarViewTestAccess.h"
#include "support/HeaderBarViewTestAccess.h"
#include "support/PaneProcessTestAccess.h"
#include "support/Waits.h"
#include "terminalview/ShellList.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QVariantAnimation>
#include <algorithm>

using namespace apptest;

namespace {

// Fixture for the tab tests. It adds helpers on top of AppTest to reach a known set of named tabs,
// to read the shown tab's custom name, and to count how often the saved session is written.
class AppTabs : public AppTest {
protected:
    // Opens tabs until there are `count`, then names them in order.
    void openTabs(int count) {
        while (app->workspace().tabs().count() < count) app->workspace().addTab();
        // Naming runs after every call, so the names stay t0, t1, t2 even when a case closed one.
        // For example, three tabs with one closed leave two; one new tab is added and all three
        // are renamed t0 to t2, which is what the case tables expect.
        nameTabsInOrder();
        settle();
    }
    // A tab with no custom name reads as an empty string. A case expecting "t1" then fails on the
    // comparison instead of dereferencing an empty optional.
    QString activeName() const { return app->workspace().tabs().active()->customName.value_or(QString()); }
    // Starts at zero for each test because gtest builds a fresh fixture per test. It only counts
    // once countSessionWrites has been called.
    int sessionWrites = 0;
    void countSessionWrites() {
        QObject::connect(defaults.get(), &Defaults::valueChanged, [this](const QString& key) {
            // Every key the store changes reaches this lambda. Only "sessionTabs" is counted, so
            // checks like "a rename is saved" see one write per session save and ignore other
            // settings written on the way.
            if (key == QLatin1String("sessionTabs")) ++sessionWrites;
        });
    }
};

} // namespace

TEST_F(AppTabs, TheFirstStartOpensOneTerminalTabAndShowsTheWindow) {
    launch();
    ASSERT_EQ(app->workspace().tabs().count(), 1);
    // A first start with nothing stored opens exactly one tab, and it is a terminal tab.
    EXPECT_EQ(tab(0).type, TabType::terminal);
    ASSERT_TRUE(waitForShell(view(0)));
    // The shell is bash here because the store's default shell index is left unset in this test.
    EXPECT_EQ(view(0)->process().currentShell(), "/bin/bash");
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs))
        << "the window comes out shortly after the launch";
    // The session array holds one entry per tab, so one entry means the first tab was written as
    // soon as it opened.
    EXPECT_EQ(defaults->array("sessionTabs").size(), 1) << "the new tab was saved";
    EXPECT_TRUE(internals(*app).shellFollow().isFollowing());
    settle();
    expectTabsInStep();
    // The page lies between the header (under the arrow strip) and the footer.
    const QRect frame = app->termFrame();
    // The page starts right below the arrow strip plus the header bar, so neither bar overlaps the
    // terminal's first row.
    EXPECT_EQ(frame.top(), ContentView::kArrowStripHeight + HeaderBarView::barHeight);
    // QRect::bottom() is top + height - 1, so the +1 turns it into the first row below the page.
    // That row must be exactly where the footer begins.
    EXPECT_EQ(frame.bottom() + 1, app->contentView()->height() - FooterBarView::barHeight);
    // The shown tab's page fills the computed frame exactly; a page laid out on its own would
    // differ here.
    EXPECT_EQ(tab(0).page()->geometry(), frame);
}

TEST_F(AppTabs, ClosingKeepsTheShownTabAndEveryColumnInStep) {
    launch();
    openTabs(3);
    struct Case {
        int active;
        int closed;
        QStringList remaining;
        QString shown;
    };
    // Each case is a shown tab, a closed tab and the result. For example, {2, 0}: t2 is shown and
    // t0 closes, leaving t1, t2 with t2 still shown at its new index 1.
    const Case cases[] = {
        {2, 2, {"t0", "t1"}, "t1"}, // the active last tab: the new last one shows
        {2, 0, {"t1", "t2"}, "t2"}, // left of the active one: the same tab stays on show
        {0, 2, {"t0", "t1"}, "t0"}, // right of it: nothing moves
        {1, 1, {"t0", "t2"}, "t2"}, // the active middle one: the tab that took its place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << ", closing " << c.closed);
        // Each case starts again from three tabs named t0 to t2, since the previous case left two.
        openTabs(3);
        app->workspace().switchToTab(c.active);
        settle();
        // The pid is read before closing because the view for that index no longer exists once the
        // tab is gone.
        const pid_t closedShell = PaneProcessTestAccess(view(c.closed)->process()).shellPid();
        // None of these shells has a program in front, so closeTab closes at once without a sheet,
        // as the test further down checks.
        app->workspace().endings().closeTab(c.closed);
        EXPECT_EQ(names(), c.remaining);
        EXPECT_EQ(activeName(), c.shown);
        settle();
        expectTabsInStep();
        EXPECT_TRUE(waitForProcessEnd(closedShell)) << "the closed tab's shell ends";
        // Two entries show that the close rewrote the session, not just the on-screen tabs.
        EXPECT_EQ(defaults->array("sessionTabs").size(), 2) << "the close was saved";
    }
}

TEST_F(AppTabs, TheLastTabIsNeverClosed) {
    launch();
    // Waits for the window to finish appearing. A hide requested mid-animation could not be told
    // apart from the animation itself.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->window()->isVisible() && !app->windowController().isAnimating(); },
                        testsupport::kPatienceMs));
    // With a single tab, closeTab(0) leaves the count at one.
    app->workspace().endings().closeTab(0);
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    // The close command on the last tab keeps the tab and hides the window instead, which the wait
    // below observes.
    app->workspace().endings().closeCurrentTab();
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->window()->isVisible(); }, testsupport::kPatienceMs))
        << "the close command puts the window away instead";
    app->windowController().showWindowAnimated();
    EXPECT_TRUE(app->window()->isVisible());
}

TEST_F(AppTabs, ReorderingKeepsTheSameTabOnShow) {
    launch();
    struct Case {
        int active;
        int from;
        int to;
        QStringList order;
        int activeAfter;
    };
    // Tracing the cases: {0, 0, 2} moves the shown t0 itself to the end, so the shown index
    // follows it to 2. {1, 0, 2} moves t0 past the shown t1, which slides down to index 0. {1, 2,
    // 0} puts t2 first and pushes the shown t1 to index 2.
    const Case cases[] = {
        {0, 0, 2, {"t1", "t2", "t0"}, 2},
        {1, 0, 2, {"t1", "t2", "t0"}, 0},
        {1, 2, 0, {"t2", "t0", "t1"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << ", " << c.from << " to " << c.to);
        openTabs(3);
        app->workspace().switchToTab(c.active);
        settle();
        app->workspace().reorderTab(c.from, c.to);
        EXPECT_EQ(names(), c.order);
        EXPECT_EQ(app->workspace().tabs().activeTab(), c.activeAfter);
        settle();
        expectTabsInStep();
        // The custom names in the stored session array, in stored order, must match the new
        // on-screen order.
        QStringList saved;
        for (const QVariant& entry : defaults->array("sessionTabs"))
            saved << entry.toMap().value("customName").toString();
        EXPECT_EQ(saved, c.order) << "the new order was saved";
    }
    // Requests outside the tabs change nothing.
    const QStringList before = names();
    // With three tabs, index 3 is past the end, -1 is before the start, and 1 to 1 is no move. All
    // three leave the order untouched.
    app->workspace().reorderTab(0, 3);
    app->workspace().reorderTab(-1, 0);
    app->workspace().reorderTab(1, 1);
    EXPECT_EQ(names(), before);
}

TEST_F(AppTabs, PreviousAndNextWrapAroundAndNumberedItemsNeedTheirTab) {
    launch();
    openTabs(2);
    app->workspace().switchToTab(0);
    // From tab 0 of two, previous goes to index 1, the last tab.
    internals(*app).footerView()->onPrevTab();
    EXPECT_EQ(app->workspace().tabs().activeTab(), 1) << "before the first comes the last";
    internals(*app).footerView()->onNextTab();
    EXPECT_EQ(app->workspace().tabs().activeTab(), 0) << "after the last comes the first";
    internals(*app).footerView()->onNextTab();
    EXPECT_EQ(app->workspace().tabs().activeTab(), 1);
    // Numbered actions are one-based. switchToTab3 with only two tabs leaves tab 1 shown.
    app->perform(Action::switchToTab3);
    EXPECT_EQ(app->workspace().tabs().activeTab(), 1) << "there is no third tab";
    // switchToTab1 maps to index 0 and switchToTab2 to index 1.
    app->perform(Action::switchToTab1);
    EXPECT_EQ(app->workspace().tabs().activeTab(), 0);
    app->perform(Action::switchToTab2);
    EXPECT_EQ(app->workspace().tabs().activeTab(), 1);
    // With two tabs the valid indices are 0 and 1. -1, 2 and 99 are each ignored and the shown tab
    // stays 1.
    for (int outside : {-1, 2, 99}) app->workspace().switchToTab(outside);
    EXPECT_EQ(app->workspace().tabs().activeTab(), 1);
    settle();
    expectTabsInStep();
}

// Control+Shift with a digit renames a tab that exists, starting from its custom name.
TEST_F(AppTabs, RenamingByNumberNeedsTheTabAndStartsFromItsCustomName) {
    launch();
    openTabs(2);
    // The custom name "build" is what the rename field must start from, not the folder-based
    // title.
    app->workspace().renameTab(1, QStringLiteral("build"));
    // The window has the keyboard, so the rename field keeps it until the controller goes; the
    // rename left open must not bring the teardown down.
    QTRY_VERIFY(app->window()->isActiveWindow());
    // renameTab5 with two tabs opens no field, so no index is being edited.
    app->perform(Action::renameTab5);
    EXPECT_EQ(internals(*internals(*app).headerView()).editingTabIndex(), std::nullopt)
        << "there is no fifth tab";
    // renameTab2 is one-based and edits index 1, the tab named "build".
    app->perform(Action::renameTab2);
    EXPECT_EQ(internals(*internals(*app).headerView()).editingTabIndex(), 1);
    ASSERT_NE(internals(*internals(*app).headerView()).editField(), nullptr);
    EXPECT_EQ(internals(*internals(*app).headerView()).editField()->text(), "build");
    // The field has the keyboard, so typing at once replaces or edits the name.
    EXPECT_TRUE(internals(*internals(*app).headerView()).editField()->hasFocus());
}

TEST_F(AppTabs, SwitchingBackWithinTheCrossFadeLeavesTheActiveTabShown) {
    launch();
    openTabs(3);
    // Each list is a chain of switches made while earlier fades still run. For example, {1, 2, 1}
    // leaves tab 2 mid-fade and returns to tab 1, which must end fully shown.
    const QList<QList<int>> sequences{{0, 2}, {1, 2, 1}, {0, 1, 0}, {2, 0, 2, 0}};
    for (const QList<int>& sequence : sequences) {
        SCOPED_TRACE(testing::Message() << "switches "
                                        << QStringList([&] {
                                               QStringList s;
                                               for (int i : sequence) s << QString::number(i);
                                               return s;
                                           }())
                                               .join(' ')
                                               .toStdString());
        // Each switch comes before the previous fade (0.15 s) has ended: the fades are moved a
        // fifth of the way on, as frames would, but never to their end.
        for (int index : sequence) {
            app->workspace().switchToTab(index);
            // Only running animations with a positive length are moved on. Ones already stopped or
            // with no length are left alone.
            for (QVariantAnimation* fade : app->window()->findChildren<QVariantAnimation*>())
                if (fade->state() == QAbstractAnimation::Running && fade->totalDuration() > 0)
                    fade->setCurrentTime(std::min(fade->currentTime() + 30, fade->totalDuration() - 1));
        }
        settle();
        expectTabsInStep();
        EXPECT_EQ(app->workspace().tabs().activeTab(), sequence.last());
        // An alpha of exactly 1.0 means the tab that ended up active is fully opaque, not stuck
        // part way through a fade.
        EXPECT_DOUBLE_EQ(chrome::widgetAlpha(app->workspace().tabs().active()->page()), 1.0);
    }
}

TEST_F(AppTabs, AShellEndingClosesItsTabAndTheLastOneAsksToQuit) {
    launch();
    openTabs(2);
    ASSERT_TRUE(waitForShell(view(1)));
    // The typed exit ends tab 1's shell, and the tab closes on its own.
    view(1)->process().write(QStringLiteral("exit\n"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->workspace().tabs().count() == 1; }, testsupport::kPatienceMs));
    settle();
    expectTabsInStep();

    bool quit = false;
    // The quit hook is replaced so that a quit would only set the flag, and the test process keeps
    // running.
    internals(*app).termination().quitApplication = [&quit](int) { quit = true; };
    ASSERT_TRUE(waitForShell(view(0)));
    view(0)->process().write(QStringLiteral("exit\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return internals(*app).termination().confirmation() != nullptr; },
                                testsupport::kPatienceMs))
        << "the end of the last shell asks to quit";
    // The shell ending on the last tab asks instead of closing it, so the count stays one while
    // the sheet is up.
    EXPECT_EQ(app->workspace().tabs().count(), 1) << "the last tab stays";
    EXPECT_EQ(internals(*app).termination().confirmation()->parentWidget(), app->contentView())
        << "a sheet on the window's content";
    // The question came unasked: a Space or Return typed for the shell the moment it is up (here, as
    // long as the test lasts) answers nothing.
    qApp->setProperty(ModalKeys::kAnswerDelayProperty, 3600 * 1000);
    QTest::keyClick(app->window(), Qt::Key_Space);
    QTest::keyClick(app->window(), Qt::Key_Return);
    // Setting the delay back to zero lets the Escape below answer the sheet at once.
    qApp->setProperty(ModalKeys::kAnswerDelayProperty, 0);
    ASSERT_NE(internals(*app).termination().confirmation(), nullptr);
    EXPECT_FALSE(internals(*app).termination().confirmation()->isDismissing())
        << "a key typed for the shell answered the question";
    // Escape answers "stay". The sheet goes away, the quit hook is not called, and the tab
    // remains.
    QTest::keyClick(app->window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return internals(*app).termination().confirmation() == nullptr; },
                                testsupport::kPatienceMs));
    EXPECT_FALSE(quit);
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    // Staying gives the tab a new shell, and says so on its screen.
    EXPECT_TRUE(waitForScreenText(view(0), QStringLiteral("a new one was started")));
    // $((6*7)) is arithmetic the shell expands. The echoed command line shows it unexpanded, so
    // "alive-42" can only come from a new shell running the command.
    view(0)->process().write(QStringLiteral("echo alive-$((6*7))\r"));
    EXPECT_TRUE(waitForScreenText(view(0), QStringLiteral("alive-42")));
}

TEST_F(AppTabs, ClosingATabAsksWhileAProgramRunsInIt) {
    launch();
    openTabs(2);
    TerminalView* pane = view(1);
    ASSERT_TRUE(waitForShell(pane));
    // sleep 600 keeps a program in front of the shell for far longer than the test, so the close
    // has something to ask about.
    pane->process().write(QStringLiteral("sleep 600\r"));
    ASSERT_TRUE(waitForForegroundProgram(pane, QStringLiteral("sleep")));
    const pid_t shell = PaneProcessTestAccess(pane->process()).shellPid();
    // The sheet is looked up afresh on each call, so it returns null once a sheet has been
    // dismissed and removed.
    auto sheet = [&] { return app->contentView()->findChild<AlertSheetView*>(); };

    app->workspace().endings().closeTab(1);
    ASSERT_NE(sheet(), nullptr) << "closing asks";
    // The message names the running program, so the user sees what a close would end.
    EXPECT_TRUE(sheet()->message().contains(QStringLiteral("sleep"))) << sheet()->message().toStdString();
    // Return on the sheet picks Cancel, as the count of two below shows, so an accidental Return
    // ends nothing.
    QTest::keyClick(sheet(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() == nullptr; }, testsupport::kPatienceMs));
    EXPECT_EQ(app->workspace().tabs().count(), 2) << "Return is Cancel";

    app->workspace().endings().closeTab(1);
    ASSERT_NE(sheet(), nullptr);
    // choice 1 is End. The tab closes, and its shell, together with the sleep under it, is waited
    // out below.
    sheet()->choose(1);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->workspace().tabs().count() == 1; }, testsupport::kPatienceMs))
        << "End closes it";
    EXPECT_TRUE(waitForProcessEnd(shell));

    // A tab whose shell has the terminal closes at once.
    openTabs(2);
    ASSERT_TRUE(waitForShell(view(1)));
    app->workspace().endings().closeTab(1);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(app->workspace().tabs().count(), 1);
}

// A new shell ends the program running in the old one, so every way of asking for one asks first:
// the pane's own keys, the footer, the tray menu and the menus' command.
TEST_F(AppTabs, EveryWayOfSwitchingTheShellAsksWhileAProgramRuns) {
    launch();
    TerminalView* pane = view(0);
    ASSERT_TRUE(waitForShell(pane));
    pane->setFocus();
    pane->process().write(QStringLiteral("sleep 600\r"));
    ASSERT_TRUE(waitForForegroundProgram(pane, QStringLiteral("sleep")));
    const pid_t shell = PaneProcessTestAccess(pane->process()).shellPid();
    const QString shellPath = pane->process().currentShell();
    auto sheet = [&] { return app->contentView()->findChild<AlertSheetView*>(); };
    // Builds a fresh tray menu on each call and keeps only real items. The shell entries then
    // start after the first three, so trayItem(2) triggers the third shell.
    const auto trayItem = [&](int index) {
        QMenu menu;
        app->windowController().buildStatusItemMenu(menu);
        QList<QAction*> shells;
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) shells << a;
        shells[3 + index]->trigger(); // after Show/Hide, Detach and New Tab
    };
    const struct {
        const char* how;
        std::function<void()> ask;
    } ways[] = {
        {"Control+Alt+1 in the pane",
         [&] { QTest::keyClick(pane, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier); }},
        {"Super+3 in the pane", [&] { QTest::keyClick(pane, Qt::Key_3, Qt::MetaModifier); }},
        {"the footer's shell item", [&] { internals(*app).footerView()->onSwitchShell(0); }},
        {"the tray menu", [&] { trayItem(2); }},
        {"the menus' command", [&] { app->perform(Action::switchShell1); }},
    };
    // Each way is cancelled with Escape. The shell's pid, its path and the sleep in front must all
    // be unchanged before the next way is tried.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        way.ask();
        ASSERT_NE(sheet(), nullptr) << "switched without asking";
        EXPECT_TRUE(sheet()->message().contains(QStringLiteral("sleep"))) << sheet()->message().toStdString();
        QTest::keyClick(sheet(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() == nullptr; }, testsupport::kPatienceMs));
        EXPECT_EQ(PaneProcessTestAccess(pane->process()).shellPid(), shell)
            << "Cancel keeps the shell and its program";
        EXPECT_EQ(pane->process().currentShell(), shellPath);
        // A shorter wait of 1000 ms is enough here, because the sleep was already running and only
        // has to still be in front.
        EXPECT_TRUE(waitForForegroundProgram(pane, QStringLiteral("sleep"), 1000));
    }

    // End: the key's shell takes the pane.
    const QList<ShellEntry> shells = availableShells();
    ASSERT_EQ(shells.size(), 3) << "zsh, bash and sh are installed with the program's dependencies";
    // Control+Alt with a digit picks a shell by position, so 3 is shells[2]. The sheet appears
    // first because sleep still runs.
    QTest::keyClick(pane, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(sheet(), nullptr);
    sheet()->choose(1);
    EXPECT_TRUE(waitForProcessEnd(shell));
    // The pane counts as switched once it has a new positive pid. The old one ended, so the new
    // pid must also differ from it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return PaneProcessTestAccess(pane->process()).shellPid() > 0 &&
                   PaneProcessTestAccess(pane->process()).shellPid() != shell;
        },
        testsupport::kPatienceMs));
    EXPECT_EQ(pane->process().currentShell(), shells[2].path);

    // With the shell in front, the key switches at once.
    ASSERT_TRUE(waitForShell(pane));
    ASSERT_TRUE(waitForShellInForeground(pane));
    // With only the shell in front, Control+Alt+2 switches to shells[1] with no sheet at all.
    QTest::keyClick(pane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(pane->process().currentShell(), shells[1].path);
}

TEST_F(AppTabs, TheTitlesFollowTheShellsOutputWhileShownAndCatchUpWhenShownAgain) {
    launch();
    ASSERT_TRUE(waitForShell(view(0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
    ShellFollow& follow = internals(*app).shellFollow();
    EXPECT_TRUE(follow.isFollowing());
    // Before any cd, the strip shows the home folder as "~".
    EXPECT_EQ(stripTitles(), QStringList{"~"});

    // Shown: the prompt after a `cd` brings the title along, with no clock running.
    const QString shown = folder("projects/shown");
    // The title becomes the last folder component, "shown", once the prompt after the cd is seen.
    view(0)->process().write(QStringLiteral("cd '%1'\n").arg(shown));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return stripTitles() == QStringList{"shown"}; }, testsupport::kPatienceMs))
        << stripTitles().join(QLatin1Char(',')).toStdString();

    app->window()->hide();
    // Hiding the window stops following, so output from now on must not change the strip.
    EXPECT_FALSE(follow.isFollowing()) << "nothing follows while hidden";
    const QString deep = folder("projects/hidden");
    // The empty quotes split the word in the typed line. Only the shell's output contains
    // "moved-while-hidden", so the screen wait below cannot be met by the echoed input.
    view(0)->process().write(QStringLiteral("cd '%1' && echo moved-''while-hidden\n").arg(deep));
    ASSERT_TRUE(waitForCwd(view(0), deep));
    ASSERT_TRUE(waitForScreenText(view(0), QStringLiteral("moved-while-hidden")));
    // No look is pending even though the shell printed output and changed folder while hidden.
    EXPECT_FALSE(follow.isLookPending()) << "output while hidden starts no look";
    EXPECT_EQ(stripTitles(), QStringList{"shown"});

    app->window()->show();
    EXPECT_TRUE(follow.isFollowing());
    // Showing the window again brings the title to the folder entered while hidden right away,
    // without waiting for more output.
    EXPECT_EQ(stripTitles(), QStringList{"hidden"}) << "the folder entered meanwhile, at once";

    app->window()->showMinimized();
    // A minimised window stops following just as a hidden one does; showNormal resumes it.
    EXPECT_FALSE(follow.isFollowing()) << "minimised counts as hidden";
    app->window()->showNormal();
    EXPECT_TRUE(follow.isFollowing());
}

// The window is named by the program in the shown tab: a title a shell in a tab behind it sets is
// that tab's own, and names the window once that tab comes on show. Every way a tab comes on show
// (a new tab, a switch, a close) brings its own title along.
TEST_F(AppTabs, TheWindowIsNamedByTheShownTabOnly) {
    launch();
    ASSERT_TRUE(waitForShell(view(0)));
    const auto setTitle = [&](int index, const QString& title) {
        // printf sends the standard OSC 2 sequence (ESC ] 2 ; text BEL), which sets the terminal
        // title of that tab's view.
        view(index)->process().write(QStringLiteral("printf '\\033]2;%s\\007' '%1'\n").arg(title));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QString::fromStdString(view(index)->terminal().currentTitle()) == title; },
            testsupport::kPatienceMs));
        // Pending events are drained so the window title, if it is going to change, has already
        // changed when checked.
        testsupport::drainEvents();
    };
    const auto windowTitle = [&] { return app->window()->windowTitle(); };
    setTitle(0, QStringLiteral("first"));
    EXPECT_EQ(windowTitle(), "first");

    // Six new tabs are opened, and the newest, index 6, is shown. Its shell has set no title, so
    // the window keeps the application's default title.
    openTabs(7);
    ASSERT_EQ(app->workspace().tabs().activeTab(), 6);
    EXPECT_EQ(windowTitle(), "Dunmar") << "a new tab's shell has named nothing yet";
    ASSERT_TRUE(waitForShell(view(6)));
    setTitle(6, QStringLiteral("seventh"));
    EXPECT_EQ(windowTitle(), "seventh");

    app->workspace().switchToTab(0);
    settle();
    EXPECT_EQ(windowTitle(), "first");
    // Tab 6 now sets a title while tab 0 is shown. The title is stored for tab 6 only and leaves
    // the window's name alone.
    setTitle(6, QStringLiteral("behind"));
    EXPECT_EQ(windowTitle(), "first") << "a tab behind the shown one named the window";

    app->workspace().switchToTab(6);
    settle();
    // Coming on show, tab 6 brings the title it set while behind.
    EXPECT_EQ(windowTitle(), "behind");
    // Closing the shown last tab shows index 5. Its shell never set a title, so the window falls
    // back to the default.
    app->workspace().endings().closeTabUnasked(6);
    settle();
    EXPECT_EQ(app->workspace().tabs().activeTab(), 5);
    EXPECT_EQ(windowTitle(), "Dunmar");
    app->workspace().switchToTab(0);
    settle();
    EXPECT_EQ(windowTitle(), "first");
}

TEST_F(AppTabs, TitlesFollowTheShellsFolderUnlessTheTabIsNamed) {
    launch();
    // Counting starts here, so writes made during launch are not included.
    countSessionWrites();
    ASSERT_TRUE(waitForShell(view(0)));
    EXPECT_EQ(stripTitles(), QStringList{"~"}) << "the home folder, as soon as the shell runs";
    const QString deep = folder("projects/dunmar");
    view(0)->process().write(QStringLiteral("cd '%1'\n").arg(deep));
    ASSERT_TRUE(waitForCwd(view(0), deep));
    // The tab strip is shown so stripTitles reads visible titles after the cd.
    app->workspace().bars().showTabs();
    EXPECT_EQ(stripTitles(), QStringList{"dunmar"}) << "the folder's last component";

    app->workspace().renameTab(0, QStringLiteral("server"));
    EXPECT_EQ(stripTitles(), QStringList{"server"});
    // Exactly one session write for one rename.
    EXPECT_EQ(sessionWrites, 1) << "a rename is saved";
    // Index 5 does not exist with one tab, so the rename is ignored and sessionWrites stays at 1.
    app->workspace().renameTab(5, QStringLiteral("stale"));
    EXPECT_EQ(names(), QStringList{"server"}) << "a stale index renames nothing";
    EXPECT_EQ(sessionWrites, 1) << "and saves nothing";
    // A null name from the header clears the custom name, and the title goes back to the folder's
    // last component.
    internals(*app).headerView()->onTabRenamed(0, std::nullopt);
    EXPECT_EQ(stripTitles(), QStringList{"dunmar"}) << "no name: the folder again";

    // A modified editor tab carries the mark until it is saved.
    app->editorFiles().newTab();
    tab(1).editorView->textView()->insertPlainText(QStringLiteral("draft"));
    // The modified editor tab shows a bullet before its title.
    EXPECT_EQ(stripTitles(), (QStringList{"dunmar", "\u2022 Editor"}));
    // This path is queued for the save below, so the tab's title becomes the file name "notes.txt"
    // and the bullet goes.
    fileAnswers << QDir(deep).filePath("notes.txt");
    bool saved = false;
    // The callback reports whether the save succeeded. The titles are only checked after it
    // reported true.
    app->editorFiles().saveTab(1, false, [&](bool ok) { saved = ok; });
    ASSERT_TRUE(saved);
    EXPECT_EQ(stripTitles(), (QStringList{"dunmar", "notes.txt"}));
}

TEST_F(AppTabs, NewTabsTakeShellFolderColourAndHistoryName) {
    const struct {
        qint64 index;
        const char* shell;
    } shells[] = {{0, "/bin/zsh"}, {1, "/bin/bash"}, {2, "/bin/sh"}, {7, "/bin/zsh"}, {-1, "/bin/zsh"}};
    for (const auto& s : shells) {
        defaults->setValue("defaultShellIndex", s.index);
        EXPECT_EQ(settings::defaultShellFrom(*defaults), s.shell) << "index " << s.index;
    }
    defaults->setValue("defaultShellIndex", 1);
    launch();
    const QString work = folder("work");
    // Arguments are the shell, the start folder, a hue of 0.5 and a history id. Each is checked on
    // the new tab below.
    app->workspace().createTab("/bin/sh", work, 0.5, QStringLiteral("history-7"));
    ASSERT_EQ(app->workspace().tabs().count(), 2);
    EXPECT_EQ(view(1)->process().currentShell(), "/bin/sh");
    EXPECT_TRUE(waitForCwd(view(1), work));
    EXPECT_EQ(view(1)->process().tabId(), "history-7");
    // The stored colour gives back the given hue within 1e-4.
    EXPECT_NEAR(*tabColorHue(tab(1).color), 0.5, 1e-4);
    EXPECT_EQ(app->workspace().tabs().activeTab(), 1);
    app->workspace().addTab();
    app->workspace().addTab();
    // Two tabs added without a hue get different colours.
    EXPECT_NE(tab(2).color, tab(3).color) << "without a hue the colour is drawn at random";
}

TEST_F(AppTabs, ToastsAndTheVersionLabelStayAboveNewPages) {
    launch();
    QWidget* toast = app->toasts().showGenericToast("UPDATE", "Version 1.1 is ready", Qt::blue, 60);
    ASSERT_NE(toast, nullptr);
    app->workspace().addTab();
    app->editorFiles().newTab();
    app->workspace().switchToTab(0);
    // A widget's children are listed bottom to top, so a lower index in this list means drawn
    // beneath.
    const QObjectList stack = app->contentView()->children();
    for (int i = 0; i < app->workspace().tabs().count(); ++i) {
        // Each page, including the editor tab added after the toast, must sit below the toast in
        // the stacking order.
        EXPECT_LT(stack.indexOf(static_cast<QObject*>(tab(i).page())),
                  stack.indexOf(static_cast<QObject*>(toast)))
            << "page " << i;
        // The same holds for the version button, so new pages never cover it.
        EXPECT_LT(stack.indexOf(static_cast<QObject*>(tab(i).page())),
                  stack.indexOf(static_cast<QObject*>(internals(*app).versionButton())))
            << "page " << i;
    }
}

// What a bar's scrolling groups show of a button, in the content view's coordinates.
static QRect shownPart(QWidget* button, QWidget* bar) {
    // Starts from the button's own rect in the bar's coordinates.
    QRect shown = QRect(button->mapTo(bar, QPoint(0, 0)), button->size());
    // Each ancestor up to the bar clips the rect. A button half scrolled out of its group keeps
    // only its visible half.
    for (QWidget* up = button->parentWidget(); up && up != bar; up = up->parentWidget())
        shown &= QRect(up->mapTo(bar, QPoint(0, 0)), up->size());
    // The bar's position moves the result from the bar's coordinates into its parent's.
    return shown.translated(bar->pos());
}

static bool isBarButton(QWidget* w) {
    // Matches by class name, including subclasses. Only these kinds count as items that a label or
    // another item must not cover.
    return w->inherits("BaseHoverButton") || w->inherits("ShellButton") || w->inherits("KeyPrefixLabel");
}

// The version label covers nothing: not the terminal's last row (an editor's ruler), not a button
// of either bar, at the usual size and the smallest, in a terminal tab and an editor tab. And it
// takes no room from the footer, whose shells and keys need all of it at the usual width.
TEST_F(AppTabs, TheVersionLabelCoversNothingAndLeavesTheFooterWhole) {
    launch();
    app->editorFiles().newTab();
    settle();
    HoverButton* version = internals(*app).versionButton();
    FooterBarView* footer = internals(*app).footerView();
    HeaderBarView* header = internals(*app).headerView();
    ASSERT_NE(version, nullptr);
    // The usual 860x480 size and the window's smallest allowed size are checked.
    for (const QSize size : {QSize(860, 480), app->window()->minimumSize()}) {
        app->window()->resize(size);
        for (int t : {0, 1}) {
            app->workspace().switchToTab(t);
            settle();
            const QRect label = version->geometry();
            EXPECT_TRUE(version->isVisible()) << size.width() << " tab " << t;
            // The label lies clear of the terminal frame, so it covers no row of a terminal or an
            // editor.
            EXPECT_FALSE(label.intersects(app->termFrame())) << size.width() << " tab " << t;
            // The label lies wholly inside the header bar, so it takes no room from the footer.
            EXPECT_TRUE(header->geometry().contains(label)) << size.width() << " tab " << t;
            const QRect rightGroup = internals(*footer).rightScroll()->geometry();
            // x + width is one past QRect::right(). Equality means the right group reaches the
            // footer's right edge with no room given up.
            EXPECT_EQ(rightGroup.x() + rightGroup.width(), footer->width()) << size.width() << " tab " << t;
            for (QWidget* bar : {static_cast<QWidget*>(footer), static_cast<QWidget*>(header)}) {
                for (QWidget* button : bar->findChildren<QWidget*>()) {
                    // Hidden widgets and anything that is not a bar item are skipped.
                    if (!button->isVisibleTo(bar) || !isBarButton(button)) continue;
                    const QRect shown = shownPart(button, bar);
                    EXPECT_FALSE(label.intersects(shown))
                        << size.width() << " tab " << t << ": " << button->accessibleName().toStdString();
                }
            }
        }
    }
}

// The footer in the smallest window, in every language, for a terminal tab and an editor tab, with
// the usage badge and without: every item on show is whole (its glyphs as wide as it is drawn, none
// under the edge of its group or another item), settings and quit always show, and what has no
// room gives way by priority, the least needed first; each item that can go has its chord and a
// command in the palette.
TEST_F(AppTabs, TheSmallestFooterGivesWayWholeItemsByPriorityInEveryLanguage) {
    launch();
    app->editorFiles().newTab();
    settle();
    FooterBarView* footer = internals(*app).footerView();
    // On show: a hidden window lays out its content only when it is shown.
    app->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window()));
    app->window()->resize(app->window()->minimumSize());
    settle();
    // The footer is 320 wide at the smallest window size; the checks below assume that width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return footer->width() == 320; }, testsupport::kPatienceMs))
        << footer->width();

    // Each item that may go: its chord, and its command in the palette.
    for (const FooterBarView::GivingWay& item : footer->givingWayOrder()) {
        // An entry with no action is the usage badge. Instead of a chord it must have a palette
        // row that calls the usage view.
        if (!item.action) {
            const auto opensUsage = [](const palettecommands::Row& row) {
                return row.does == palettecommands::Does::call && row.title() == Loc::usageTitle();
            };
            EXPECT_TRUE(
                std::any_of(palettecommands::rows().begin(), palettecommands::rows().end(), opensUsage))
                << "the usage badge has no palette command";
            continue;
        }
        const char* name = actions::name(*item.action);
        // Every other item that can go keeps a chord, so it is still reachable once hidden.
        EXPECT_FALSE(chordtext::badgeFor(*item.action).key.isEmpty()) << name << " has no chord";
        const auto performs = [&item](const palettecommands::Row& row) { return row.action == item.action; };
        EXPECT_TRUE(std::any_of(palettecommands::rows().begin(), palettecommands::rows().end(), performs))
            << name << " has no palette command";
    }

    // The item's full, unclipped rect in footer coordinates, for comparison with its clipped rect.
    const auto inFooter = [footer](QWidget* w) { return QRect(w->mapTo(footer, QPoint(0, 0)), w->size()); };
    QStringList faults;
    // Every language table is checked. Faults are collected rather than asserted, so one run
    // reports all languages at once.
    for (const dunmar::loc::LocTable* table : dunmar::loc::allTables()) {
        const std::string code(table->code);
        EXPECT_TRUE(fontsShowLanguage(code)) << "no installed font shows [" << code << "]";
        Loc::setLang(code);
        // Posting the change lets the footer lay out its texts in the new language before anything
        // is measured.
        LanguageNotifier::shared().post();
        for (const bool badge : {true, false}) {
            defaults->setValue("showAIUsage", badge);
            // The setting is both stored and applied, so the badge is shown or hidden at once.
            internals(*app).settingsApplier().apply("showAIUsage", badge);
            for (int t : {0, 1}) {
                app->workspace().switchToTab(t);
                settle();
                const QString where =
                    QStringLiteral("[%1] %2 tab, badge %3: ")
                        .arg(QString::fromStdString(code), t ? "editor" : "terminal", badge ? "on" : "off");
                if (!footer->gearButton()->isVisibleTo(footer)) faults << where + "no settings button";
                if (!internals(*footer).quitButton()->isVisibleTo(footer)) faults << where + "no quit button";
                QList<QWidget*> shown;
                for (QWidget* w : footer->findChildren<QWidget*>())
                    if (w->isVisibleTo(footer) && isBarButton(w)) shown << w;
                if (internals(*footer).usageBadge() && internals(*footer).usageBadge()->isVisibleTo(footer))
                    shown << internals(*footer).usageBadge();
                for (int i = 0; i < shown.size(); ++i) {
                    QWidget* w = shown[i];
                    const QString name =
                        w->accessibleName().isEmpty() ? w->metaObject()->className() : w->accessibleName();
                    // The clipped rect moved back into footer coordinates equals the full rect
                    // only when no group cuts into the item.
                    if (shownPart(w, footer).translated(-footer->pos()) != inFooter(w))
                        faults << where + name + " is cut by its group's edge";
                    if (!footer->rect().contains(inFooter(w))) faults << where + name + " leaves the bar";
                    // Text items are at least as wide as their glyphs need.
                    if (!w->inherits("SymbolHoverButton") && !w->inherits("GearButton") &&
                        !w->inherits("QuitButton") && w->width() < w->sizeHint().width())
                        faults << where + name +
                                      QStringLiteral(" is %1 wide for %2 of glyphs")
                                          .arg(w->width())
                                          .arg(w->sizeHint().width());
                    // j starts after i, so each pair of items is compared once.
                    for (int j = i + 1; j < shown.size(); ++j)
                        if (inFooter(w).intersects(inFooter(shown[j])))
                            faults << where + name + " lies on " + shown[j]->accessibleName();
                }
                // The least needed go first: nothing wanted goes while an item before it stays.
                bool kept = false;
                for (const FooterBarView::GivingWay& item : footer->givingWayOrder()) {
                    const bool wanted = footer->wantsItem(item.item);
                    if (!wanted) continue;
                    if (item.item->isVisibleTo(footer))
                        kept = true;
                    else if (kept)
                        faults << where + "an item went while a less needed one stayed: " +
                                      item.item->accessibleName();
                }
            }
        }
    }
    // English is restored, so later tests start in the default language.
    Loc::setLang("en");
    LanguageNotifier::shared().post();
    // At most 40 faults are printed, so a broad failure stays readable.
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 40).join(u'\n').toStdString();
}

TEST_F(AppTabs, TheWindowTakesItsStoredSizeWithinTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The height limit is the screen height less 4, but never below 220.
    const int maxH = std::max(screen.height() - 4, 220);
    struct Case {
        QVariant width, height;
        QSize expected;
        bool writtenBack;
    };
    // An unset or too small stored size gives the default 860x480 and writes nothing back. 5000
    // wide is cut to the screen width and 9000 high to maxH; both clamped results are stored
    // again.
    const Case cases[] = {
        {QVariant(), QVariant(), QSize(860, 480), false}, // never set
        {100.0, 50.0, QSize(860, 480), false},            // too small to count
        {5000.0, 300.0, QSize(screen.width(), 300), true},
        {400.0, 9000.0, QSize(400, maxH), true},
        {500.0, 300.0, QSize(500, 300), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width.toDouble() << " x " << c.height.toDouble());
        // Each case restarts the fixture by hand, and removing the defaults file means only the
        // values set below are stored.
        TearDown();
        QFile::remove(dir.filePath("defaults.json")); // each case starts from nothing stored
        SetUp();
        if (c.width.isValid()) defaults->setValue("windowWidth", c.width);
        if (c.height.isValid()) defaults->setValue("windowHeight", c.height);
        launch();
        // The window then hangs within the screen.
        EXPECT_EQ(app->window()->size(), c.expected.boundedTo(screen.size()));
        if (c.writtenBack) {
            EXPECT_DOUBLE_EQ(defaults->doubleValue("windowWidth"), c.expected.width());
            EXPECT_DOUBLE_EQ(defaults->doubleValue("windowHeight"), c.expected.height());
        } else {
            // Without write-back the stored width is left as it was. For the unset case that is an
            // invalid QVariant.
            EXPECT_EQ(defaults->object("windowWidth"), c.width);
        }
    }
}

TEST_F(AppTabs, LosingTheKeyboardHidesTheWindowOnlyWhenTheSettingAsks) {
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCursor::setPos(screen.center());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !app->windowController().isAnimating(); }, testsupport::kPatienceMs));
    // With hideOnDeactivate unset, losing the keyboard leaves the window shown.
    app->applicationDidResignActive();
    settle();
    EXPECT_TRUE(app->window()->isVisible()) << "the setting is off by default";
    defaults->setValue("hideOnDeactivate", true);
    // Once the setting is on, the same event hides the window.
    app->applicationDidResignActive();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->window()->isVisible(); }, testsupport::kPatienceMs));
}

TEST_F(AppTabs, ATabsOwnPaneGetsHistorySuggestionsToo) {
    // The main pane's first-output handler was replaced by the tab's, so only split panes loaded
    // the history.
    const QString historyFile = QDir::home().filePath(".bash_history");
    // The test home must start with no history. The file written below is then the only history
    // the pane can load.
    ASSERT_FALSE(QFile::exists(historyFile)) << "the test home already has a history";
    {
        QFile file(historyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("echo from-the-history\n");
    }
    launch();
    const bool loaded = QTest::qWaitFor(
        [&] { return view(0)->suggestions().entries().contains("echo from-the-history"); }, 20000);
    // The file is removed before the result is checked, so a failed check still leaves the home
    // clean.
    QFile::remove(historyFile);
    EXPECT_TRUE(loaded);
}

TEST_F(AppTabs, AMissingShellIsReplacedAndTheUserToldOnce) {
    launch();
    const QString missing = dir.filePath("no-such-shell");
    // The path does not exist. Another shell takes its place and a toast names the missing one.
    app->workspace().createTab(missing);
    ASSERT_TRUE(waitForShell(view(1))) << "another shell runs in its place";
    EXPECT_NE(view(1)->process().currentShell(), missing);
    QWidget* toast = app->toasts().toast(QStringLiteral("shellMissingToast"));
    ASSERT_NE(toast, nullptr);
    QString shown;
    // The toast's label texts are joined, so the name may appear in any of them.
    for (const QLabel* label : toast->findChildren<QLabel*>()) shown += label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("no-such-shell"))) << shown.toStdString();

    // The toast is deleted and the test waits until it is gone. A second toast could then be seen,
    // were one shown.
    toast->deleteLater();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->toasts().toast(QStringLiteral("shellMissingToast")) == nullptr; },
                        testsupport::kPatienceMs));
    // The same missing shell again shows no second toast.
    app->workspace().createTab(missing);
    EXPECT_EQ(app->toasts().toast(QStringLiteral("shellMissingToast")), nullptr) << "once is enough";
}
