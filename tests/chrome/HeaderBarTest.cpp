/*
 * Exercises the header bar view: which tool buttons show on terminal and editor tabs and where
 * they sit, how split, toggle and preview states appear, which callbacks clicks run, the new-tab
 * menu, the microphone's dictation looks and click actions, file drops, background dragging and
 * double clicks, and relabelling after a language change. Each test builds a HeaderFixture and
 * reads the bar's private widgets through internals(). The two fakes stand in for the chrome
 * controller and the dictation control. Any test that installs one through a static install call
 * installs nullptr again before it returns, because the fake lives on that test's stack.
 */
#include "ChromeTestSupport.h"
#include "chrome/ChromeController.h"
#include "chrome/HeaderBarView.h"
#include "chrome/HorizontalScrollArea.h"
#include "chrome/HoverButton.h"
#include "chrome/SplitIconButton.h"
#include "chrome/SymbolHoverButton.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/HeaderBarViewTestAccess.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace chrometest;

namespace {

// Reports whatever detached flag the test sets and counts quit requests; the drag test flips
// detached to switch the header between leaving the window still and moving it.
struct FakeController : ChromeController {
    bool detached = false;
    int quitRequests = 0;
    bool isWindowDetached() const override { return detached; }
    void handleQuitRequest() override { ++quitRequests; }
};

// Returns whatever state the test stores in current and logs each start or stopAndCommit as
// "start" or "stop", so a test can check that one click made exactly one call.
struct FakeDictation : DictationControl {
    DictationState current;
    QStringList calls;
    DictationState state() const override { return current; }
    void start() override { calls << QStringLiteral("start"); }
    void stopAndCommit() override { calls << QStringLiteral("stop"); }
};

// A header in a window of its own, as the controller places it.
struct HeaderFixture {
    // The window is declared before header because members initialise in declaration order, so the
    // window exists when the header is created with it as parent; as the parent it also deletes
    // the header, so the raw pointer is never deleted here.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    HeaderBarView* header = new HeaderBarView(window.get());
    // The default width of 900 is what the layout numbers in the button-set test rely on, for
    // example the "+" button's x of 900 - 12 - 24 = 864.
    HeaderFixture(int width = 900) {
        window->resize(width, 400);
        // Geometry is set before show, so the first layout already happens at the chosen width and
        // the fixed bar height.
        header->setGeometry(0, 0, width, HeaderBarView::barHeight);
        window->show();
    }
};

// Collects the accessible names of the tool buttons that are not explicitly hidden, in
// toolButtons() order, so a comparison checks both which buttons show and their order. isHidden
// reads the widget's own hide flag, independent of whether its parents are visible.
QStringList shownNames(const HeaderBarView& h) {
    QStringList out;
    for (QWidget* b : internals(h).toolButtons())
        if (!b->isHidden()) out << b->accessibleName();
    return out;
}

} // namespace

TEST(HeaderBar, ButtonSetSwapsBetweenTerminalAndEditorTabs) {
    HeaderFixture f;
    HeaderBarView& h = *f.header;
    const QStringList terminal{"Split Vertical",         "Split Horizontal", "GIT", "</>", "SSH",
                               QStringLiteral("Push-to-Talk Dictation (hold Right Ctrl)")};
    // A fresh bar is on a terminal tab, so the split, GIT, code, SSH and microphone buttons show.
    EXPECT_EQ(shownNames(h), terminal);

    // Turning the file buttons on hides every terminal-only button and leaves the microphone
    // first, followed by open, save and save as.
    h.setFileButtonsVisible(true);
    // The file buttons name the chords that work here.
    EXPECT_EQ(shownNames(h), (QStringList{QStringLiteral("Push-to-Talk Dictation (hold Right Ctrl)"), qs(Loc::tooltipOpenFile()),
                                          qs(Loc::tooltipSave()) + QStringLiteral(" (Ctrl+Shift+S)"),
                                          qs(Loc::tooltipSaveAs()) + QStringLiteral(" (Ctrl+Shift+Alt+S)")}));
    // The preview button is checked separately because shownNames does not list it.
    h.setPreviewButtonVisible(true);
    EXPECT_FALSE(internals(h).previewButton()->isHidden());
    // Back on a terminal tab the preview button goes too, even though it was shown.
    h.setFileButtonsVisible(false);
    // Turning the file buttons off brings back exactly the terminal list, with the add button
    // still shown.
    EXPECT_EQ(shownNames(h), terminal);
    EXPECT_FALSE(internals(h).addButton()->isHidden());

    // Hidden buttons take no room: the row ends 6 pixels before "+", 4 pixels apart.
    const QRect add = internals(h).addButton()->frame();
    // Worked numbers: 900 wide, minus a 12 pixel right margin, minus the 24 pixel button width,
    // puts "+" at x 864, 5 pixels down, 24 by 24.
    EXPECT_EQ(add, QRect(900 - 12 - 24, 5, 24, 24));
    // right() + 1 is the exclusive right edge, so the microphone ends exactly 6 pixels before "+"
    // starts.
    EXPECT_EQ(internals(h).micButton()->frame().right() + 1, add.left() - 6);
    // SSH sits 4 pixels before the microphone, which shows that the hidden file buttons between
    // them leave no gap.
    EXPECT_EQ(internals(h).sshButton()->frame().right() + 1 + 4, internals(h).micButton()->frame().left());
    // The tab scroll area stops 4 pixels before the first visible button, split vertical, so the
    // tabs get all remaining width.
    EXPECT_EQ(internals(h).tabScrollView()->geometry().right() + 1 + 4, internals(h).splitVButton()->frame().left());
}

TEST(HeaderBar, SplitAndToggleStates) {
    HeaderFixture f;
    HeaderBarView& h = *f.header;
    struct Case {
        bool vertical, active, expectV, expectH;
    };
    // Each call replaces the previous state: horizontal-active lights only H, vertical-inactive
    // then clears H as well, and vertical-active lights only V.
    for (const Case& c :
         {Case{false, true, false, true}, Case{true, false, false, false}, Case{true, true, true, false}}) {
        h.setSplitActive(c.vertical, c.active);
        EXPECT_EQ(internals(h).splitVButton()->isActive(), c.expectV);
        EXPECT_EQ(internals(h).splitHButton()->isActive(), c.expectH);
    }
    // Clears the V state left by the last case.
    h.resetSplitButtons();
    EXPECT_FALSE(internals(h).splitVButton()->isActive());
    h.setGitActive(true);
    h.setSSHActive(true);
    h.setWebPickerActive(false);
    EXPECT_TRUE(internals(h).gitButton()->isActive());
    EXPECT_TRUE(internals(h).sshButton()->isActive());
    EXPECT_FALSE(internals(h).webPickerButton()->isActive());

    // The preview button's tooltip swaps between the close text while active and the toggle text
    // otherwise.
    h.setPreviewActive(true);
    EXPECT_TRUE(internals(h).previewButton()->isActive());
    EXPECT_EQ(internals(h).previewButton()->toolTip(), qs(Loc::tooltipClosePreview()));
    h.setPreviewActive(false);
    EXPECT_EQ(internals(h).previewButton()->toolTip(), qs(Loc::tooltipTogglePreview()));
}

TEST(HeaderBar, ButtonsRunTheirCallbacks) {
    HeaderFixture f;
    HeaderBarView& h = *f.header;
    QStringList ran;
    h.onSplitVertical = [&] { ran << "splitV"; };
    h.onSplitHorizontal = [&] { ran << "splitH"; };
    h.onGitToggle = [&] { ran << "git"; };
    h.onWebPickerToggle = [&] { ran << "picker"; };
    h.onSSHToggle = [&] { ran << "ssh"; };
    h.onFileOpen = [&] { ran << "open"; };
    // Clicking in this order must run each callback once, in the same order, as the expected list
    // shows.
    for (QWidget* b : QList<QWidget*>{internals(h).splitVButton(), internals(h).splitHButton(), internals(h).gitButton(), internals(h).webPickerButton(),
                                      internals(h).sshButton(), internals(h).fileOpenButton()})
        click(b);
    EXPECT_EQ(ran, (QStringList{"splitV", "splitH", "git", "picker", "ssh", "open"}));
    // Unset callbacks do nothing.
    click(internals(h).fileSaveButton());
}

TEST(HeaderBar, NewTabMenuOffersTerminalAndEditor) {
    HeaderFixture f;
    HeaderBarView& h = *f.header;
    int terminals = 0, editors = 0;
    h.onAddTab = [&] { ++terminals; };
    h.onAddEditorTab = [&] { ++editors; };
    // The add button opens a menu instead of adding a tab; newTabMenu() returns it while it is
    // open.
    click(internals(h).addButton());
    QMenu* menu = internals(h).newTabMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), qs(Loc::newTabMenuTerminal()));
    EXPECT_EQ(actions[1]->text(), qs(Loc::newTabMenuEditor()));
    // The actions are triggered in reverse order so each counter shows that every action runs its
    // own callback.
    actions[1]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(terminals, 1);
    EXPECT_EQ(editors, 1);
    // Closed so the menu does not stay open after the test.
    menu->close();
}

TEST(HeaderBar, MicrophoneShowsTheDictationState) {
    HeaderFixture f;
    HeaderBarView& h = *f.header;
    using K = DictationState::Kind;
    struct Case {
        DictationState state;
        const char* symbol;
        QColor tint;
    };
    // The normal colour is read from the button, so the expectations follow the current theme.
    const QColor normal = internals(h).micButton()->normalColor();
    // Requesting and stopping keep the plain outline like idle; starting, listening and
    // transcribing show the filled symbol in red; an error shows the slashed symbol in orange.
    for (const Case& c :
         {Case{DictationState::idle(), "mic", normal}, Case{DictationState::of(K::requesting), "mic", normal},
          Case{DictationState::of(K::starting), "mic.fill", theme::color(UiRole::red)},
          Case{DictationState::of(K::listening), "mic.fill", theme::color(UiRole::red)},
          Case{DictationState::of(K::transcribing), "mic.fill", theme::color(UiRole::red)},
          Case{DictationState::of(K::stopping), "mic", normal},
          Case{DictationState::error("no microphone"), "mic.slash", theme::color(UiRole::orange)}}) {
        h.updateMicButton(c.state);
        EXPECT_EQ(internals(h).micButton()->symbolName(), QLatin1String(c.symbol));
        EXPECT_EQ(internals(h).micButton()->tint(), c.tint);
    }
}

TEST(HeaderBar, MicrophoneClickStartsFromRestAndFromAFailure) {
    HeaderFixture f;
    HeaderBarView& h = *f.header;
    // No dictation control is installed yet, so this click must not call anything.
    click(internals(h).micButton()); // no dictation manager: nothing happens

    FakeDictation dictation;
    // From here the mic button consults the fake; it is uninstalled at the end because the fake is
    // destroyed with the test.
    DictationControl::install(&dictation);
    using K = DictationState::Kind;
    struct Case {
        DictationState state;
        const char* call;
    };
    // After a failure stopping does nothing, so the button starts dictation again there.
    for (const Case& c :
         {Case{DictationState::idle(), "start"}, Case{DictationState::error("denied"), "start"},
          Case{DictationState::of(K::requesting), "stop"}, Case{DictationState::of(K::starting), "stop"},
          Case{DictationState::of(K::listening), "stop"}, Case{DictationState::of(K::transcribing), "stop"},
          Case{DictationState::of(K::stopping), "stop"}}) {
        // Clearing the log each round lets the equality check demand exactly one call for this
        // state.
        dictation.calls.clear();
        dictation.current = c.state;
        click(internals(h).micButton());
        // The kind is streamed as an int so a failure names the case.
        EXPECT_EQ(dictation.calls, QStringList{QLatin1String(c.call)}) << static_cast<int>(c.state.kind);
    }
    DictationControl::install(nullptr);
}

TEST(HeaderBar, FileDropsReportTheFirstExistingFileOnly) {
    HeaderFixture f;
    HeaderBarView& h = *f.header;
    QList<QUrl> dropped;
    h.onFileDropped = [&](const QUrl& u) { dropped << u; };
    QTemporaryDir dir;
    // Two real files; the later folder and missing-file drops need paths that are not plain
    // existing files.
    const QString a = dir.filePath("a.txt"), b = dir.filePath("b.md");
    for (const QString& path : {a, b}) {
        QFile file(path);
        // Opening for writing creates the empty file, and it closes when QFile leaves scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Sends a drag enter then a drop at the same point, and returns whether the enter was accepted
    // and whether the highlight showed during the drag; after any drop the highlight must be off
    // again.
    auto drop = [&](QMimeData* mime) {
        QDragEnterEvent enterEvent(QPoint(100, 10), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                                   {});
        QApplication::sendEvent(&h, &enterEvent);
        const bool accepted = enterEvent.isAccepted();
        const bool highlighted = internals(h).dropHighlight();
        QDropEvent dropEvent(QPointF(100, 10), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(&h, &dropEvent);
        EXPECT_FALSE(internals(h).dropHighlight());
        return std::make_pair(accepted, highlighted);
    };

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    // Text with no URLs is refused and never highlighted.
    EXPECT_EQ(drop(&text), std::make_pair(false, false));

    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    // Two files are accepted and highlighted, but only the first one is reported.
    EXPECT_EQ(drop(&two), std::make_pair(true, true));
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(dir.path())});
    // The folder and missing-file drops go unchecked here, but the final list shows that neither
    // of them reported anything.
    drop(&folder);
    QMimeData missing;
    missing.setUrls({QUrl::fromLocalFile(dir.filePath("gone.txt"))});
    drop(&missing);
    EXPECT_EQ(dropped, QList<QUrl>{QUrl::fromLocalFile(a)});

    // Leaving takes the highlight away.
    QDragEnterEvent enterEvent(QPoint(100, 10), Qt::CopyAction, &two, Qt::LeftButton, {});
    // An enter alone turns the highlight on; the following leave, with no drop, turns it off.
    QApplication::sendEvent(&h, &enterEvent);
    EXPECT_TRUE(internals(h).dropHighlight());
    QDragLeaveEvent leaveEvent;
    QApplication::sendEvent(&h, &leaveEvent);
    EXPECT_FALSE(internals(h).dropHighlight());
}

TEST(HeaderBar, BackgroundDragMovesOnlyADetachedWindow) {
    HeaderFixture f;
    HeaderBarView& h = *f.header;
    FakeController controller;
    ChromeController::install(&controller);
    const QPoint start = f.window->geometry().topLeft();
    const QPointF grab(300, 15);
    // The global position goes with the move, so the header can work out the displacement in
    // screen coordinates.
    const QPointF grabGlobal = h.mapToGlobal(grab);

    // While attached, a press, move and release leaves the window where it was.
    press(&h, grab);
    mouse(&h, QEvent::MouseMove, grab + QPointF(40, 30), Qt::LeftButton, grabGlobal + QPointF(40, 30));
    release(&h, grab);
    EXPECT_EQ(f.window->geometry().topLeft(), start);

    // Once detached, a move of 40, 30 moves the window's top-left by the same 40, 30, checked
    // before any release.
    controller.detached = true;
    press(&h, grab);
    mouse(&h, QEvent::MouseMove, grab + QPointF(40, 30), Qt::LeftButton, grabGlobal + QPointF(40, 30));
    EXPECT_EQ(f.window->geometry().topLeft(), start + QPoint(40, 30));
    ChromeController::install(nullptr);
}

TEST(HeaderBar, DoubleClickOnTheBackgroundAndEdgeStrips) {
    HeaderFixture f;
    HeaderBarView& h = *f.header;
    int doubles = 0;
    h.onDoubleClick = [&] { ++doubles; };
    // A double click on the background at 300, 15 runs onDoubleClick once.
    mouse(&h, QEvent::MouseButtonDblClick, {300, 15});
    EXPECT_EQ(doubles, 1);
    // A third click arrives as a plain press.
    press(&h, {300, 15});
    EXPECT_EQ(doubles, 1);

    // Near either end the press belongs to the window's resize handling.
    for (QPointF p : {QPointF(4, 15), QPointF(895, 15)}) {
        // Points 4 pixels from each end of the 900-wide window land on a child showing the
        // horizontal resize cursor, and the header returns false for presses there but true at
        // 300, 15.
        QWidget* target = f.window->childAt(p.toPoint());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->cursor().shape(), Qt::SizeHorCursor);
        EXPECT_FALSE(mouse(&h, QEvent::MouseButtonPress, p));
    }
    EXPECT_TRUE(mouse(&h, QEvent::MouseButtonPress, {300, 15}));
}

TEST(HeaderBar, RelabelsWhenTheLanguageChanges) {
    std::string stored = "en";
    // The getter returns stored and the setter writes to it, so changing stored and then posting
    // switches the shown language.
    Loc::setEnvironment({[&] { return stored; }, [&](const std::string& c) { stored = c; },
                         [] { return std::vector<std::string>{"en"}; }});
    HeaderFixture f;
    HeaderBarView& h = *f.header;
    stored = "de";
    // Posting the notification makes the header relabel from Loc.
    LanguageNotifier::shared().post();
    LanguageNotifier::shared().post(); // the settings panel announces twice; relabelling is idempotent
    EXPECT_EQ(internals(h).micButton()->toolTip(), QStringLiteral("Push-to-Talk-Diktat (Strg rechts gedrückt halten)"));
    // The key the user chose is named, in the language shown.
    h.setPushToTalkKeyName(QStringLiteral("F13"));
    // The chosen key name replaces the default one inside the German tooltip.
    EXPECT_EQ(internals(h).micButton()->toolTip(), QStringLiteral("Push-to-Talk-Diktat (F13 gedrückt halten)"));
    // The save tooltip is translated while its chord suffix stays the same.
    EXPECT_EQ(internals(h).fileSaveButton()->toolTip(), QStringLiteral("Sichern (Ctrl+Shift+S)"));
    EXPECT_EQ(internals(h).previewButton()->toolTip(), qs(Loc::tooltipTogglePreview()));
    // An empty environment is set so later tests do not call lambdas that refer to this test's
    // stored string.
    Loc::setEnvironment({});
}
