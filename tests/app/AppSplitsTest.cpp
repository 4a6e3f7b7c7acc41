// Split panes of the running controller: a second shell in the same folder, closing and turning the
// split, the second shell ending, and the header's split buttons.
#include "AppTestSupport.h"
#include "chrome/AlertSheetView.h"
#include "chrome/HeaderBarView.h"
#include "chrome/SplitIconButton.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/HeaderBarViewTestAccess.h"
#include "support/PaneProcessTestAccess.h"
#include "support/Waits.h"

#include <QTest>
#include <csignal>

using namespace apptest;

namespace {

// Fixture for split-pane tests: it looks up a tab's split container and reads whether the header's
// vertical or horizontal split button is shown as active, which should follow the active tab's
// split.
class AppSplits : public AppTest {
protected:
    // The tab's split container; an editor tab has none, so this is null for it.
    SplitContainer* container(int index) { return tab(index).splitContainer; }
    // Reads the header's vertical split button, which is active only while the active tab is split
    // side by side.
    bool verticalOn() const { return internals(*internals(*app).headerView()).splitVButton()->isActive(); }
    bool horizontalOn() const { return internals(*internals(*app).headerView()).splitHButton()->isActive(); }
};

} // namespace

// A first toggle splits the tab and a second toggle of the same orientation closes the split,
// hanging up the second shell and handing the keyboard back to the first pane.
TEST_F(AppSplits, ASplitOpensASecondShellInTheSameFolderAndClosesItAgain) {
    launch();
    const QString work = folder("work");
    app->workspace().createTab("/bin/bash", work);
    ASSERT_TRUE(waitForCwd(view(1), work));
    SplitContainer* c = container(1);

    // On an unsplit tab, true opens a side-by-side split, as the next checks show.
    app->workspace().toggleSplit(true);
    ASSERT_TRUE(c->isSplit());
    EXPECT_TRUE(c->isVerticalSplit());
    TerminalView* second = c->secondaryView();
    EXPECT_EQ(second->process().currentShell(), view(1)->process().currentShell());
    EXPECT_TRUE(waitForCwd(second, work)) << "the second shell starts where the first one is";
    // Separate tab ids mean each shell keeps its own history.
    EXPECT_NE(second->process().tabId(), view(1)->process().tabId()) << "with a history of its own";
    // The keyboard moves once the new pane is laid out, which a busy machine can put off.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return app->window()->focusWidget() == second; }, testsupport::kPatienceMs));
    EXPECT_TRUE(verticalOn());
    EXPECT_FALSE(horizontalOn());

    // The shell's pid is read while the pane is still in the split, so its end can be awaited
    // afterwards.
    const pid_t secondShell = PaneProcessTestAccess(second->process()).shellPid();
    // The same orientation again closes the split instead of turning it.
    app->workspace().toggleSplit(true);
    EXPECT_FALSE(c->isSplit());
    EXPECT_TRUE(waitForProcessEnd(secondShell)) << "the second shell is hung up";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return app->window()->focusWidget() == view(1); }, testsupport::kPatienceMs));
    EXPECT_FALSE(verticalOn() || horizontalOn());
    // Lets pending events run before checking that the tab columns still agree.
    settle();
    expectTabsInStep();
}

// Toggling the other orientation turns the split in place: the same second pane, the same two
// shells, and both screens kept.
TEST_F(AppSplits, TurningASplitKeepsBothSessionsAndTheirScreens) {
    launch();
    app->workspace().toggleSplit(true);
    SplitContainer* c = container(0);
    TerminalView* first = view(0);
    TerminalView* second = c->secondaryView();
    ASSERT_TRUE(waitForShell(first));
    ASSERT_TRUE(waitForShell(second));
    // The arithmetic makes "left-42" appear only once the shell has run the line, not when the
    // typed text is echoed.
    first->process().write(QStringLiteral("echo left-$((6*7))\r"));
    second->process().write(QStringLiteral("echo right-$((6*7))\r"));
    ASSERT_TRUE(waitForScreenText(first, QStringLiteral("left-42")));
    ASSERT_TRUE(waitForScreenText(second, QStringLiteral("right-42")));
    const pid_t firstShell = PaneProcessTestAccess(first->process()).shellPid();
    const pid_t secondShell = PaneProcessTestAccess(second->process()).shellPid();

    // False on a side-by-side split turns it one above the other rather than closing it.
    app->workspace().toggleSplit(false);
    ASSERT_TRUE(c->isSplit());
    EXPECT_FALSE(c->isVerticalSplit()) << "one above the other";
    EXPECT_EQ(c->secondaryView(), second) << "the same second pane";
    EXPECT_EQ(PaneProcessTestAccess(first->process()).shellPid(), firstShell);
    EXPECT_EQ(PaneProcessTestAccess(second->process()).shellPid(), secondShell) << "its shell keeps running";
    // Signal 0 sends nothing and only checks that the process exists; 0 means it is still there.
    EXPECT_EQ(::kill(secondShell, 0), 0);
    EXPECT_TRUE(waitForScreenText(first, QStringLiteral("left-42"))) << "the screens stay";
    EXPECT_TRUE(waitForScreenText(second, QStringLiteral("right-42")));
    EXPECT_TRUE(horizontalOn());
    EXPECT_FALSE(verticalOn());
}

// Closing a split whose second pane has a program in the foreground shows a question first; Return
// cancels and choice 1 ends the pane.
TEST_F(AppSplits, ClosingASplitWhoseSecondPaneRunsAProgramAsksFirst) {
    launch();
    app->workspace().toggleSplit(true);
    SplitContainer* c = container(0);
    TerminalView* second = c->secondaryView();
    ASSERT_TRUE(waitForShell(second));
    second->process().write(QStringLiteral("sleep 600\r"));
    // The close must see sleep as the foreground program, or it would close without asking.
    ASSERT_TRUE(waitForForegroundProgram(second, QStringLiteral("sleep")));

    app->workspace().toggleSplit(true);
    AlertSheetView* sheet = app->contentView()->findChild<AlertSheetView*>();
    ASSERT_NE(sheet, nullptr) << "a question instead of a closed split";
    EXPECT_TRUE(sheet->message().contains(QStringLiteral("sleep"))) << sheet->message().toStdString();
    EXPECT_TRUE(c->isSplit());
    // Return picks Cancel, so the split stays.
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->contentView()->findChild<AlertSheetView*>(); },
                                testsupport::kPatienceMs));
    EXPECT_TRUE(c->isSplit()) << "Return is Cancel";

    app->workspace().toggleSplit(true);
    sheet = app->contentView()->findChild<AlertSheetView*>();
    ASSERT_NE(sheet, nullptr);
    const pid_t secondShell = PaneProcessTestAccess(second->process()).shellPid();
    // Choice 1 is End, which closes the split and ends its shell.
    sheet->choose(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->isSplit(); }, testsupport::kPatienceMs)) << "End closes it";
    EXPECT_TRUE(waitForProcessEnd(secondShell));
}

// Control+Shift+W in a split tab closes the pane with the keyboard, asking while its program runs;
// the other pane stays, whichever side it is on. Closing the whole tab names what runs in each.
TEST_F(AppSplits, TheCloseKeyInASplitClosesTheFocusedPaneAndTheTabNamesBoth) {
    launch();
    app->workspace().addTab();
    app->workspace().toggleSplit(true);
    SplitContainer* c = container(1);
    TerminalView* first = view(1);
    TerminalView* second = c->secondaryView();
    ASSERT_TRUE(waitForShell(first));
    ASSERT_TRUE(waitForShell(second));
    first->process().write(QStringLiteral("sleep 600\r"));
    second->process().write(QStringLiteral("cat\r"));
    ASSERT_TRUE(waitForForegroundProgram(first, QStringLiteral("sleep")));
    ASSERT_TRUE(waitForForegroundProgram(second, QStringLiteral("cat")));
    const pid_t firstShell = PaneProcessTestAccess(first->process()).shellPid();
    const pid_t secondShell = PaneProcessTestAccess(second->process()).shellPid();
    auto sheet = [&] { return app->contentView()->findChild<AlertSheetView*>(); };

    // The tab's close button: both panes end, and both programs are named.
    app->workspace().endings().closeTab(1);
    ASSERT_NE(sheet(), nullptr) << "the tab closed without asking";
    EXPECT_EQ(sheet()->message(), QString::fromStdString(Loc::programsRunningMessage("sleep, cat")));
    EXPECT_EQ(sheet()->title(), qs(Loc::programsRunningTitle()));
    // Escape dismisses the question and leaves the tab open.
    QTest::keyClick(sheet(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() == nullptr; }, testsupport::kPatienceMs));
    EXPECT_EQ(app->workspace().tabs().count(), 2) << "Escape keeps the tab";

    // The close key in the second pane: only its program is named, and only it ends.
    second->setFocus();
    QTest::keyClick(second, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(sheet(), nullptr) << "the pane closed without asking";
    EXPECT_EQ(sheet()->message(), QString::fromStdString(Loc::programRunningMessage("cat")));
    QTest::keyClick(sheet(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() == nullptr; }, testsupport::kPatienceMs));
    EXPECT_TRUE(c->isSplit()) << "Return is Cancel";
    // After a cancel the same key asks again.
    QTest::keyClick(second, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(sheet(), nullptr);
    sheet()->choose(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->isSplit(); }, testsupport::kPatienceMs))
        << "End closes the pane";
    EXPECT_TRUE(waitForProcessEnd(secondShell));
    EXPECT_EQ(app->workspace().tabs().count(), 2) << "the tab stays";
    EXPECT_EQ(c->primaryView(), first);
    // The program already runs, so a short wait is enough.
    EXPECT_TRUE(waitForForegroundProgram(first, QStringLiteral("sleep"), 1000)) << "the other pane runs on";

    // The first pane closed from the keyboard: the second one stays as the tab's only pane.
    app->workspace().toggleSplit(true);
    TerminalView* third = c->secondaryView();
    ASSERT_TRUE(waitForShell(third));
    third->process().write(QStringLiteral("echo third-$((6*7))\r"));
    ASSERT_TRUE(waitForScreenText(third, QStringLiteral("third-42")));
    // Makes the first pane the active one, so the close action targets it.
    app->workspace().switchSplitPane();
    ASSERT_TRUE(c->activePaneIsPrimary());
    // In a split tab the close action closes only the active pane, naming only its program.
    app->perform(Action::closeTab);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->message(), QString::fromStdString(Loc::programRunningMessage("sleep")));
    sheet()->choose(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->isSplit(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(waitForProcessEnd(firstShell));
    // The remaining pane becomes the container's primary and the tab's own terminal.
    EXPECT_EQ(c->primaryView(), third) << "the second pane is the tab's pane now";
    EXPECT_EQ(tab(1).termView, third);
    EXPECT_TRUE(waitForScreenText(third, QStringLiteral("third-42"))) << "with its screen";
    settle();
    EXPECT_EQ(app->window()->focusWidget(), third);
    // Its shell ending now closes the tab, as a tab's first pane does.
    third->process().write(QStringLiteral("exit\r"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->workspace().tabs().count() == 1; }, testsupport::kPatienceMs));
}

// The second shell exiting closes only the split; the tab, its first shell and the keyboard focus
// stay.
TEST_F(AppSplits, TheSecondShellEndingClosesOnlyTheSplit) {
    launch();
    app->workspace().toggleSplit(true);
    SplitContainer* c = container(0);
    TerminalView* second = c->secondaryView();
    ASSERT_TRUE(waitForShell(second));
    second->process().write(QStringLiteral("exit\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->isSplit(); }, testsupport::kPatienceMs));
    EXPECT_EQ(app->workspace().tabs().count(), 1) << "the tab stays";
    EXPECT_GT(PaneProcessTestAccess(view(0)->process()).shellPid(), 0);
    EXPECT_EQ(app->window()->focusWidget(), view(0));
    EXPECT_FALSE(verticalOn() || horizontalOn());

    // The exit handler of a pane that was replaced meanwhile changes nothing.
    app->workspace().toggleSplit(false);
    TerminalView* replacement = c->secondaryView();
    // A handler made for a pane that is not the container's current second pane: calling it must
    // leave the split and its pane untouched.
    const std::function<void()> stale = app->workspace().makeSecondaryExitHandler(c, view(0));
    stale();
    EXPECT_TRUE(c->isSplit());
    EXPECT_EQ(c->secondaryView(), replacement);
}

// Switching panes does nothing while unsplit; once split, each switch flips the active pane and
// moves the keyboard focus with it.
TEST_F(AppSplits, SwitchingPanesMovesTheKeyboard) {
    launch();
    app->workspace().switchSplitPane(); // unsplit: nothing
    app->workspace().toggleSplit(false);
    SplitContainer* c = container(0);
    // After a split the new second pane is the active one.
    EXPECT_FALSE(c->activePaneIsPrimary()) << "the new pane is the active one";
    app->workspace().switchSplitPane();
    EXPECT_TRUE(c->activePaneIsPrimary());
    EXPECT_EQ(app->window()->focusWidget(), view(0));
    app->workspace().switchSplitPane();
    EXPECT_FALSE(c->activePaneIsPrimary());
    EXPECT_EQ(app->window()->focusWidget(), c->secondaryView());
}

// The split buttons follow the active tab: off for a new tab, back on when returning to the split
// tab, and off for an editor tab, which cannot be split.
TEST_F(AppSplits, TheSplitButtonsFollowTheActiveTab) {
    launch();
    app->workspace().toggleSplit(true);
    app->workspace().addTab();
    EXPECT_FALSE(verticalOn() || horizontalOn()) << "the new tab is not split";
    app->workspace().switchToTab(0);
    EXPECT_TRUE(verticalOn());
    app->editorFiles().newTab();
    EXPECT_FALSE(verticalOn() || horizontalOn());
    app->workspace().toggleSplit(true);
    EXPECT_EQ(app->workspace().tabs().active()->splitContainer, nullptr) << "an editor tab does not split";
}

// Closing a split tab, then an editor tab, keeps every tab column in step, and the remaining names
// keep their order.
TEST_F(AppSplits, ClosingSplitEditorAndPlainTabsKeepsEveryColumnInStep) {
    launch();
    app->workspace().toggleSplit(false);
    app->editorFiles().newTab();
    app->workspace().addTab();
    nameTabsInOrder();
    const pid_t primary = PaneProcessTestAccess(view(0)->process()).shellPid();
    // Both shells at their prompts: a program still starting in one of them would be asked about.
    ASSERT_TRUE(waitForShell(view(0)));
    ASSERT_TRUE(waitForShell(container(0)->secondaryView()));
    ASSERT_TRUE(waitForShellInForeground(view(0)));
    ASSERT_TRUE(waitForShellInForeground(container(0)->secondaryView()));
    const pid_t secondary = PaneProcessTestAccess(container(0)->secondaryView()->process()).shellPid();

    // With both shells at their prompts, closing the split tab asks nothing and ends both shells.
    app->workspace().endings().closeTab(0); // the split tab
    settle();
    expectTabsInStep();
    EXPECT_EQ(names(), (QStringList{"t1", "t2"}));
    EXPECT_TRUE(waitForProcessEnd(primary));
    EXPECT_TRUE(waitForProcessEnd(secondary));

    // An unmodified editor tab closes without a question.
    app->workspace().endings().closeTab(0); // the editor tab, unmodified: no question
    settle();
    expectTabsInStep();
    EXPECT_EQ(names(), QStringList{"t2"});
}
