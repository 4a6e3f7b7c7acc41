// The way out: the confirmation, the SIGTERM path, the end-of-process steps, and what losing
// activation does.
#include "app/process/Termination.h"

#include "app/ending/EndingDoor.h"
#include "chrome/AlertSheetView.h"
#include "chrome/ChromeTestSupport.h"
#include "platform/Defaults.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using chrometest::finishAnimations;

namespace {

// A window with its content view, where the question is shown, and a text field standing for the
// terminal pane that has the keyboard.
struct QuitWindow {
    // The controller brings this window forward, and its content view hosts the sheet.
    QWidget window;
    QWidget* content = new QWidget(&window);
    QLineEdit* pane = new QLineEdit(content);
    EndingDoor door;
    TerminationController termination;
    // events logs the ending callbacks in the order they run; exits keeps each status passed to
    // quitApplication.
    QStringList events;
    QList<int> exits;
    QuitWindow() {
        window.resize(800, 400);
        content->setGeometry(window.rect());
        pane->setGeometry(0, 0, 800, 360);
        // The controller reaches the content view through the door, so the question sheet becomes
        // a child of content, as the first test checks.
        termination.setWindow(&window);
        door.setSheetHost(content);
        termination.setDoor(&door);
        // These stand in for the end of the process: nothing exits, but the order of the two
        // callbacks and the exit status stay observable.
        termination.onWillTerminate = [this] { events << "willTerminate"; };
        termination.quitApplication = [this](int status) {
            events << "quit";
            exits << status;
        };
    }
    // Finds every sheet under content, including one still fading. This lets a test see that no
    // second sheet was made, or that a withdrawn one is gone after deferred deletes.
    QList<AlertSheetView*> sheets() const { return content->findChildren<AlertSheetView*>(); }
    // Looks up an answer button by its accessible name on the open question; gives nullptr when no
    // question is open or no button has that label.
    QWidget* button(const QString& label) const {
        AlertSheetView* sheet = termination.confirmation();
        if (!sheet) return nullptr;
        for (QWidget* b : sheet->answerButtons())
            if (b->accessibleName() == label) return b;
        return nullptr;
    }
    // Shows the window and gives the pane the keyboard, as while one types in the terminal.
    void focusPane() {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        pane->setFocus();
        // Lets the focus change be delivered before the focus widget is checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), pane);
    }
    // Runs the answer's fade-out to its end.
    void settle() { finishAnimations(content); }
};

// Each TEST_F gets a fresh window, door and controller from QuitWindow, set up by its constructor.
struct QuitFixture : testing::Test, QuitWindow {};

} // namespace

TEST_F(QuitFixture, QuittingAsksFirstOnASheetOverTheWindow) {
    EXPECT_FALSE(window.isVisible());
    // The window starts hidden, and requestQuit shows it so the sheet can be seen.
    termination.requestQuit();
    EXPECT_TRUE(window.isVisible()) << "the question is visible even when the window was hidden";
    AlertSheetView* sheet = termination.confirmation();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentWidget(), content);
    EXPECT_EQ(sheet->geometry(), content->rect()) << "it dims the whole window";
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->title(), "Quit Dunmar");
    EXPECT_EQ(sheet->message(), "Sure?");
    EXPECT_EQ(sheet->icon(), AlertSheetView::Icon::warning);
    ASSERT_EQ(sheet->answerButtons().size(), 2);
    EXPECT_EQ(sheet->answerButtons()[0]->accessibleName(), "Cancel");
    EXPECT_EQ(sheet->answerButtons()[1]->accessibleName(), "Quit");
    EXPECT_TRUE(events.isEmpty()) << "nothing ends before the answer";

    ASSERT_NE(button("Quit"), nullptr);
    chrometest::click(button("Quit"));
    // The click alone ends nothing: willTerminate and quit run only once the sheet's fade-out has
    // finished.
    EXPECT_TRUE(events.isEmpty()) << "the sheet fades out first";
    settle();
    // quitApplication receives status 0 after willTerminate has run.
    EXPECT_EQ(events, QStringList({"willTerminate", "quit"}));
    EXPECT_EQ(exits, QList<int>({0}));
    EXPECT_TRUE(termination.hasTerminated());
    EXPECT_FALSE(termination.endedUnasked());

    // Once the controller has ended, a new request and the unasked end both do nothing: there are
    // still two events, no sheet, and endedUnasked stays false.
    termination.requestQuit();
    termination.terminateWithoutConfirmation();
    EXPECT_EQ(events.size(), 2) << "the end runs once";
    EXPECT_FALSE(termination.endedUnasked()) << "the answered end stands";
    EXPECT_EQ(termination.confirmation(), nullptr) << "no question after the end";
}

// Each request calls onShowWindow, here 2 times in all, but a question already open is reused and
// raised back to the top.
TEST_F(QuitFixture, ASecondRequestOnlyBringsTheQuestionForward) {
    int windowShown = 0;
    termination.onShowWindow = [&] {
        ++windowShown;
        window.show();
    };
    termination.requestQuit();
    AlertSheetView* sheet = termination.confirmation();
    ASSERT_NE(sheet, nullptr);
    // lower moves the sheet below its siblings, so children().last() being the sheet afterwards
    // shows the second request raised it again.
    sheet->lower(); // something came over it
    termination.requestQuit();
    EXPECT_EQ(windowShown, 2) << "the window comes to the front each time";
    EXPECT_EQ(termination.confirmation(), sheet);
    EXPECT_EQ(sheets().size(), 1) << "no second sheet";
    EXPECT_EQ(content->children().last(), sheet) << "the open one is on top again";
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(QuitFixture, CancelLeavesEverythingAsItWas) {
    termination.requestQuit();
    ASSERT_NE(button("Cancel"), nullptr);
    chrometest::click(button("Cancel"));
    settle();
    // Runs the deferred deletion of the faded sheet, so findChildren no longer finds it.
    chrometest::flushDeletes();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(termination.confirmation(), nullptr);
    EXPECT_TRUE(sheets().isEmpty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(termination.hasTerminated());

    // Cancelling leaves no state that blocks a later question.
    termination.requestQuit();
    EXPECT_NE(termination.confirmation(), nullptr) << "the next request asks again";
}

// When quitting would lose unsaved editors, the message names them and Return does not quit.
// Clicking Quit on the next question still ends everything.
TEST_F(QuitFixture, UnsavedEditorsAreNamedAndReturnKeepsThem) {
    termination.whatQuittingEnds = [] {
        EndingScope scope;
        // The two names join with ", " into "Unsaved changes: hello.py, Editor".
        scope.unsavedEditors = {{"hello.py"}, {"Editor"}};
        return scope;
    };
    focusPane();
    termination.requestQuit();
    AlertSheetView* sheet = termination.confirmation();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->message(), "Unsaved changes: hello.py, Editor");
    // The key goes to the focused pane, not the sheet, so the question must catch keys typed
    // anywhere in the window.
    QTest::keyClick(pane, Qt::Key_Return);
    settle();
    EXPECT_FALSE(termination.hasTerminated()) << "Return keeps the unsaved text";
    EXPECT_TRUE(events.isEmpty());
    chrometest::flushDeletes();

    termination.requestQuit();
    ASSERT_NE(button("Quit"), nullptr);
    chrometest::click(button("Quit"));
    settle();
    EXPECT_EQ(events, QStringList({"willTerminate", "quit"})) << "Quit still ends it when the user means it";
}

// Each case builds its own QuitWindow, since a case that quits leaves its controller ended. The
// Enter key from the keypad counts as Return.
TEST(QuitKeys, ReturnQuitsEscapeCancelsAndOtherKeysStayOffThePane) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool quits;
        const char* what;
    };
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, false, "Escape cancels"},
        {Qt::Key_Enter, Qt::KeypadModifier, true, "the keypad's Enter is Return"},
        {Qt::Key_Return, Qt::NoModifier, true, "Return chooses the default, Quit"},
    };
    for (const Case& c : cases) {
        QuitWindow f;
        f.focusPane();
        f.termination.requestQuit();
        ASSERT_NE(f.termination.confirmation(), nullptr) << c.what;
        // The keys reach the question wherever the focus is in the window; what else is typed
        // goes nowhere while it is open.
        QTest::keyClick(f.pane, Qt::Key_X);
        QTest::keyClick(f.pane, c.key, c.modifiers);
        f.settle();
        EXPECT_EQ(f.pane->text(), "") << c.what;
        EXPECT_EQ(f.termination.confirmation(), nullptr) << c.what;
        EXPECT_EQ(f.termination.hasTerminated(), c.quits) << c.what;
        EXPECT_EQ(f.events, c.quits ? QStringList({"willTerminate", "quit"}) : QStringList()) << c.what;
        // The remaining checks only apply to a cancelled question.
        if (c.quits) continue;
        // The sheet is deleted first, then focus is checked back on the pane.
        chrometest::flushDeletes();
        EXPECT_EQ(QApplication::focusWidget(), f.pane) << "the keyboard goes back to the pane";
        QTest::keyClick(f.pane, Qt::Key_Y);
        // With no question open, Escape no longer gets caught, and the pane keeps the "y" typed
        // into it.
        QTest::keyClick(f.pane, Qt::Key_Escape);
        EXPECT_EQ(f.pane->text(), "y") << "keys reach the pane again";
    }
}

// terminateWithoutConfirmation ends at once with status 0 and marks endedUnasked. The loop repeats
// it while a question is open, with and without Quit already clicked. Each time the sheet is
// removed at once, the end runs once, and the sheet's keys stop being caught.
TEST_F(QuitFixture, SigtermEndsWithoutTheQuestionEvenWhileItIsOpen) {
    termination.terminateWithoutConfirmation();
    EXPECT_EQ(events, QStringList({"willTerminate", "quit"}));
    EXPECT_TRUE(termination.endedUnasked());
    EXPECT_EQ(exits, QList<int>({0}));

    for (bool answeredQuit : {false, true}) {
        QuitWindow f;
        f.focusPane();
        f.termination.requestQuit();
        // The QPointer turns null when the sheet is deleted, so its removal can be checked after
        // the deferred deletes.
        QPointer<AlertSheetView> sheet = f.termination.confirmation();
        ASSERT_FALSE(sheet.isNull());
        // Quit already clicked and its fade running: the signal still ends it only once.
        if (answeredQuit) chrometest::click(f.button("Quit"));
        f.termination.terminateWithoutConfirmation();
        // The sheet leaves content at once, without waiting for any fade to finish.
        EXPECT_TRUE(f.sheets().isEmpty()) << "the sheet is gone at once";
        EXPECT_EQ(f.events, QStringList({"willTerminate", "quit"}));
        f.settle();
        chrometest::flushDeletes();
        EXPECT_TRUE(sheet.isNull());
        EXPECT_EQ(f.events, QStringList({"willTerminate", "quit"})) << "the end runs once";
        QTest::keyClick(f.pane, Qt::Key_Z);
        EXPECT_EQ(f.pane->text(), "z") << "its keys are unbound";
    }
}

// Without setWindow there is nowhere to show the question, so requestQuit does nothing: no sheet,
// no willTerminate, not terminated.
TEST(QuitWithoutWindow, ARequestWithNothingToAskOnIsIgnored) {
    TerminationController termination;
    bool ended = false;
    termination.onWillTerminate = [&] { ended = true; };
    termination.quitApplication = [](int) {};
    termination.requestQuit();
    EXPECT_EQ(termination.confirmation(), nullptr);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(termination.hasTerminated());
}

// With the flag false, only the width, the height and dockedWindowX are written, dockedWindowY is
// removed, and windowX and windowY stay as stored. With true, windowX, windowY and the size are
// written, and dockedWindowX keeps its 100.
TEST(WindowGeometryOnQuit, DockedAndDetached) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    defaults.setValue("windowX", 11.0);
    defaults.setValue("windowY", 12.0);
    defaults.setValue("dockedWindowY", 30.0);

    writeWindowGeometryOnQuit(defaults, QRect(100, 40, 860, 480), false);
    EXPECT_EQ(defaults.doubleValue("windowWidth"), 860);
    EXPECT_EQ(defaults.doubleValue("windowHeight"), 480);
    EXPECT_EQ(defaults.doubleValue("dockedWindowX"), 100);
    EXPECT_FALSE(defaults.hasStoredValue("dockedWindowY"));
    EXPECT_EQ(defaults.doubleValue("windowX"), 11) << "the detached position stays as it was";
    EXPECT_EQ(defaults.doubleValue("windowY"), 12);

    writeWindowGeometryOnQuit(defaults, QRect(300, 200, 700, 400), true);
    EXPECT_EQ(defaults.doubleValue("windowX"), 300);
    EXPECT_EQ(defaults.doubleValue("windowY"), 200);
    EXPECT_EQ(defaults.doubleValue("windowWidth"), 700);
    EXPECT_EQ(defaults.doubleValue("dockedWindowX"), 100);
    // The integers from the QRect are stored as doubles.
    EXPECT_EQ(defaults.object("windowWidth").typeId(), QMetaType::Double);
}

// run calls the steps in a fixed order, whatever order they were set in, and skips any step left
// unset: the partial set runs only "session".
TEST(WillTerminateSteps, RunInOrderAndEachRunsWhateverTheOthersDid) {
    QStringList ran;
    WillTerminateSteps steps;
    steps.releaseTerminalViews = [&] { ran << "views"; };
    steps.saveSession = [&] { ran << "session"; };
    steps.cancelDictation = [&] { ran << "dictation"; };
    steps.stopFooterTimer = [&] { ran << "timer"; };
    steps.saveWindowGeometry = [&] { ran << "geometry"; };
    steps.unregisterHotKey = [&] { ran << "hotkey"; };
    steps.removeClickMonitor = [&] { ran << "monitor"; };
    steps.cancelWindowMoveSave = [&] { ran << "move"; };
    steps.stopDiagnosticsOverlays = [&] { ran << "overlays"; };
    steps.keepOrDiscardUnsavedText = [&] { ran << "unsaved"; };
    steps.run();
    EXPECT_EQ(ran, QStringList({"unsaved", "dictation", "geometry", "session", "monitor", "hotkey", "timer",
                                "move", "overlays", "views"}));
    ran.clear();
    WillTerminateSteps partial;
    partial.saveSession = [&] { ran << "session"; };
    partial.run();
    EXPECT_EQ(ran, QStringList({"session"}));
}

// respondToDeactivation gives a pair: the first part follows whether the palette is open, the
// second says whether the window hides. Hiding needs the setting on, a visible window, no drag,
// and a pointer that is not in a screen's panel strip. A point counts as in the strip when it lies
// inside the screen's full rect but outside its free rect. So (500, 10) is in the strip, since 10
// < 28, while (2000, 5) on the screen with no panels hides.
TEST(Deactivation, HidesOnlyWhenAskedAndNotOverAPanel) {
    // One screen with a panel strip of 28 pixels at the top, and one beside it without panels.
    const QList<ScreenArea> screens{{QRect(0, 0, 1440, 900), QRect(0, 28, 1440, 872)},
                                    {QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080)}};
    struct Case {
        bool palette, drag, setting, visible;
        QPoint pointer;
        DeactivationResponse expected;
        const char* what;
    };
    const Case cases[] = {
        {false, false, true, true, {500, 400}, {false, true}, "a click into another window hides"},
        {false,
         false,
         true,
         true,
         {500, 10},
         {false, false},
         "the pointer over the panel strip (the tray) keeps it"},
        {false, false, true, true, {2000, 5}, {false, true}, "the second screen has no panel"},
        {false, false, true, true, {9000, 9000}, {false, true}, "a pointer on no screen hides"},
        {false, false, false, true, {500, 400}, {false, false}, "the setting is off"},
        {false, false, true, false, {500, 400}, {false, false}, "the window is not visible"},
        {true,
         true,
         true,
         true,
         {500, 400},
         {true, false},
         "a drag keeps the window, the palette still closes"},
        {true, false, false, true, {500, 400}, {true, false}, "the palette closes whatever the setting"},
    };
    for (const Case& c : cases) {
        // The fields go in the same order as the Case members.
        DeactivationInput input{c.palette, c.drag, c.setting, c.visible, c.pointer, screens};
        EXPECT_EQ(respondToDeactivation(input), c.expected) << c.what;
    }
}
