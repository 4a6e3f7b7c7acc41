// The decisions behind the window's behaviour: what a toggle does, the double Control, which
// clicks elsewhere hide the window, the side-panel column, and the keys an editor tab routes.
#include "app/sidepanel/SidePanelStack.h"
#include "app/tabs/EditorKeyRouting.h"
#include "app/window/ClickOutside.h"
#include "app/window/DoubleControl.h"
#include "app/window/WindowToggle.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

TEST(WindowToggle, EachStateHasItsAction) {
    using windowtoggle::Action;
    struct Case {
        windowtoggle::State state;
        Action expected;
    };
    const Case cases[] = {
        {{true, false, true, true}, Action::flipPending},
        {{true, true, false, true}, Action::flipPending},
        {{false, false, false, true}, Action::show},
        {{false, false, true, true}, Action::hide},
        {{false, false, true, false}, Action::bringToCurrentDesktop},
        {{false, true, false, true}, Action::showDetached},
        {{false, true, true, true}, Action::hide},
        // Out on another workspace, detached too: it comes to the one on show.
        {{false, true, true, false}, Action::bringToCurrentDesktop},
        {{false, false, true, false, false}, Action::bringToCurrentDesktop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "animating " << c.state.isAnimating << " detached " << c.state.detached << " visible "
                     << c.state.visible << " here " << c.state.onCurrentDesktop);
        EXPECT_EQ(windowtoggle::decide(c.state), c.expected);
    }
}

// Key sequences as the desktop reports them, and where the gesture completes ("!" after a step).
// Steps: "C" and "c" are Control down and up, "<key>+" and "<key>-" another key down and up, each
// at the time given in seconds.
TEST(DoubleControl, TwoTapsOfControlAloneAndNothingElse) {
    struct Step {
        const char* key;
        double at;
        bool fires = false;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"two taps", {{"C", 10.0}, {"c", 10.1}, {"C", 10.3}, {"c", 10.4, true}}},
        {"the second press too late", {{"C", 10.0}, {"c", 10.1}, {"C", 10.4}, {"c", 10.45}}},
        {"the second Control held on (a Control+wheel zoom)",
         {{"C", 10.0}, {"c", 10.1}, {"C", 10.2}, {"c", 11.0}}},
        {"held down with its key repeat is one press", {{"C", 10.0}, {"C", 10.1}, {"C", 10.2}, {"c", 10.3}}},
        {"a third tap right after starts anew",
         {{"C", 10.0},
          {"c", 10.05},
          {"C", 10.1},
          {"c", 10.15, true},
          {"C", 10.2},
          {"c", 10.25},
          {"C", 10.3},
          {"c", 10.35, true}}},
        {"Control+Home, then Control+Shift+S",
         {{"C", 10.0},
          {"Home+", 10.02},
          {"Home-", 10.05},
          {"c", 10.08},
          {"C", 10.2},
          {"Shift+", 10.22},
          {"s+", 10.25},
          {"s-", 10.28},
          {"Shift-", 10.3},
          {"c", 10.32}}},
        {"a tap, then a chord",
         {{"C", 10.0}, {"c", 10.05}, {"C", 10.1}, {"s+", 10.15}, {"s-", 10.2}, {"c", 10.25}}},
        {"a chord, then a tap",
         {{"C", 10.0}, {"Home+", 10.02}, {"Home-", 10.04}, {"c", 10.06}, {"C", 10.2}, {"c", 10.25}}},
        {"a key between the taps",
         {{"C", 10.0}, {"c", 10.05}, {"a+", 10.1}, {"a-", 10.12}, {"C", 10.2}, {"c", 10.25}}},
        {"Shift held through both taps",
         {{"Shift+", 9.9}, {"C", 10.0}, {"c", 10.05}, {"C", 10.1}, {"c", 10.15}, {"Shift-", 10.2}}},
        {"a key let go between the taps is no tap of its own",
         {{"C", 10.0}, {"c", 10.05}, {"Return-", 10.07}, {"C", 10.1}, {"c", 10.15, true}}},
        {"a cancelled gesture, then two clean taps",
         {{"C", 10.0},
          {"Home+", 10.02},
          {"Home-", 10.04},
          {"c", 10.06},
          {"C", 10.5},
          {"c", 10.55},
          {"C", 10.6},
          {"c", 10.65, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleControlDetector detector;
        for (const Step& step : c.steps) {
            const std::string key = step.key;
            bool fired = false;
            if (key == "C" || key == "c")
                fired = detector.controlChanged(key == "C", step.at);
            else
                detector.otherKeyChanged(
                    std::uint32_t(std::hash<std::string>{}(key.substr(0, key.size() - 1))),
                    key.back() == '+');
            EXPECT_EQ(fired, step.fires) << key << " at " << step.at;
        }
    }
}

// Keys heard only through the window: a key held when it lost the keyboard is let go unheard, and
// must not block the gesture ever after.
TEST(DoubleControl, KeysHeldWhenTheKeyboardWentAwayAreForgotten) {
    DoubleControlDetector detector;
    detector.otherKeyChanged(7, true);
    detector.forgetHeldKeys();
    EXPECT_FALSE(detector.controlChanged(true, 20.0));
    EXPECT_FALSE(detector.controlChanged(false, 20.05));
    EXPECT_FALSE(detector.controlChanged(true, 20.1));
    EXPECT_TRUE(detector.controlChanged(false, 20.15));
}

TEST(ClickOutside, OnlyClicksAwayFromTheWindowTrayAndPanelHideIt) {
    ClickOutsideInput base;
    base.window = QRect(580, 28, 860, 480);
    base.trayIcon = QRect(1416, 0, 24, 24);
    base.screens = {{QRect(0, 0, 1440, 900), QRect(0, 24, 1440, 876)},
                    {QRect(1440, 0, 1280, 1024), QRect(1440, 0, 1280, 1024)}};
    struct Case {
        QPoint pointer;
        bool hides;
    };
    const Case cases[] = {
        {{100, 600}, true},   // the desktop
        {{700, 200}, false},  // the window itself
        {{1428, 12}, false},  // the tray icon, whose own click toggles
        {{300, 10}, false},   // the panel strip above the usable area
        {{300, 24}, true},    // the first usable row
        {{2000, 500}, true},  // another screen
        {{-500, -500}, true}, // on no screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x() << "," << c.pointer.y());
        ClickOutsideInput input = base;
        input.pointer = c.pointer;
        EXPECT_EQ(clickHidesWindow(input), c.hides);
    }
}

TEST(SidePanels, MovingSwapsVisibleNeighboursAndHiddenOnesKeepTheirPlaces) {
    const QStringList visible{"picker", "ssh"}; // the git panel is not in the column
    QStringList order{"git", "picker", "ssh"};
    EXPECT_TRUE(sidepanels::movePanel(order, visible, "ssh", -1));
    EXPECT_EQ(order, (QStringList{"git", "ssh", "picker"}));
    EXPECT_FALSE(sidepanels::movePanel(order, visible, "git", 1)) << "not shown";
    EXPECT_FALSE(sidepanels::movePanel(order, QStringList{"ssh", "picker"}, "ssh", -1)) << "already first";
    EXPECT_EQ(
        sidepanels::visiblePanels({"git", "picker", "ssh"}, [](const QString& id) { return id != "git"; }),
        (QStringList{"picker", "ssh"}));
}

// An order another version wrote: its names keep their order, each once, and a panel it lacks
// comes after them so that it can still be shown.
TEST(SidePanels, ARestoredOrderNamesEachPanelOnce) {
    const QStringList known{"git", "picker", "ssh"};
    EXPECT_EQ(sidepanels::restoredOrder({"ssh", "newer", "git"}, known),
              (QStringList{"ssh", "newer", "git", "picker"}));
    EXPECT_EQ(sidepanels::restoredOrder({"ssh", "ssh", "git", "newer", "git"}, known),
              (QStringList{"ssh", "git", "newer", "picker"}));
    EXPECT_EQ(sidepanels::restoredOrder({}, known), known);
}

TEST(SidePanels, HeightsAndWidthStayWithinTheirBounds) {
    QMap<QString, double> heights{{"picker", 320}, {"ssh", 260}};
    sidepanels::shareHeights(heights, "picker", "ssh", 100);
    EXPECT_EQ(heights["picker"], 220);
    EXPECT_EQ(heights["ssh"], 360);
    sidepanels::shareHeights(heights, "picker", "ssh", 170); // the upper one would be 50
    EXPECT_EQ(heights["picker"], 80);
    EXPECT_EQ(heights["ssh"], 500);
    sidepanels::shareHeights(heights, "git", "ssh", -1000);
    EXPECT_EQ(heights["git"] + heights["ssh"], 760) << "a missing height counts as 260";
    EXPECT_EQ(heights["ssh"], 80);

    EXPECT_DOUBLE_EQ(sidepanels::columnShare(0.35, -1000, 1000), 0.55);
    EXPECT_DOUBLE_EQ(sidepanels::columnShare(0.35, 1000, 1000), 0.15);
    EXPECT_DOUBLE_EQ(sidepanels::columnShare(0.35, -100, 1000), 0.45);

    EXPECT_EQ(sidepanels::moveButtons(0, 1), (sidepanels::MoveButtons{false, false}));
    EXPECT_EQ(sidepanels::moveButtons(0, 2), (sidepanels::MoveButtons{false, true}));
    EXPECT_EQ(sidepanels::moveButtons(1, 2), (sidepanels::MoveButtons{true, false}));
    EXPECT_EQ(sidepanels::moveButtons(1, 3), (sidepanels::MoveButtons{true, true}));
}

TEST(EditorKeys, TheWindowTakesEditorCommandsNanoAndVimKeys) {
    using editorkeys::Kind;
    const Qt::KeyboardModifiers super = Qt::MetaModifier, ctrl = Qt::ControlModifier,
                                shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    editorkeys::EditorState editor{true, EditorInputMode::normal, true, false};
    editorkeys::EditorState nano = editor;
    nano.mode = EditorInputMode::nano;
    editorkeys::EditorState vimNormal = editor;
    vimNormal.mode = EditorInputMode::vim;
    vimNormal.vimInsert = false;
    editorkeys::EditorState vimInsert = vimNormal;
    vimInsert.vimInsert = true;
    editorkeys::EditorState vimCommandLine = vimNormal;
    vimCommandLine.vimCommandLine = true;
    editorkeys::EditorState vimFindField = vimCommandLine;
    vimFindField.textHasKeyboard = false;
    editorkeys::EditorState nanoFindField = nano;
    nanoFindField.textHasKeyboard = false;
    editorkeys::EditorState terminal;
    editorkeys::EditorState noView = nano;
    noView.hasEditorView = false;
    editorkeys::EditorState nanoPreview = nano;
    nanoPreview.previewShown = true;
    editorkeys::EditorState vimPreview = vimNormal;
    vimPreview.previewShown = true;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        editorkeys::EditorState state;
        Kind kind;
        Action action = Action::newTab; // for Kind::action
    };
    const Case cases[] = {
        {"Control+2 on an editor", Qt::Key_2, ctrl, editor, Kind::action, Action::switchToTab2},
        {"Control+2 on a terminal reaches it", Qt::Key_2, ctrl, terminal, Kind::pass},
        {"Control+Shift+S", Qt::Key_S, ctrl | shift, editor, Kind::action, Action::save},
        {"Super+S", Qt::Key_S, super, editor, Kind::action, Action::save},
        {"Control+Shift+Alt+S", Qt::Key_S, ctrl | shift | alt, editor, Kind::action, Action::saveAs},
        {"Super+Shift+S", Qt::Key_S, super | shift, editor, Kind::action, Action::saveAs},
        {"Control+Shift+O", Qt::Key_O, ctrl | shift, editor, Kind::action, Action::openFile},
        {"Control+Shift+Z", Qt::Key_Z, ctrl | shift, editor, Kind::action, Action::undo},
        {"Control+Shift+Alt+Z", Qt::Key_Z, ctrl | shift | alt, editor, Kind::action, Action::redo},
        {"Super+Shift+Z", Qt::Key_Z, super | shift, editor, Kind::action, Action::redo},
        {"Control+Shift+F", Qt::Key_F, ctrl | shift, editor, Kind::action, Action::find},
        {"Shift+Alt+F", Qt::Key_F, alt | shift, editor, Kind::action, Action::formatDocument},
        {"Control+Shift+C copies", Qt::Key_C, ctrl | shift, editor, Kind::action, Action::copy},
        {"Control+Shift+X needs the view", Qt::Key_X, ctrl | shift, noView, Kind::pass},
        {"Control+Shift+T", Qt::Key_T, ctrl | shift, editor, Kind::action, Action::newTab},
        {"Control+S is not a chord of the program", Qt::Key_S, ctrl, editor, Kind::pass},
        {"nano Control+S", Qt::Key_S, ctrl, nano, Kind::action, Action::save},
        {"nano Control+X", Qt::Key_X, ctrl, nano, Kind::action, Action::closeTab},
        {"nano Control+U pastes the cut buffer", Qt::Key_U, ctrl, nano, Kind::modeKey},
        {"nano Control+K", Qt::Key_K, ctrl, nano, Kind::modeKey},
        {"nano Control+K without a view", Qt::Key_K, ctrl, noView, Kind::pass},
        {"nano Control+S without a view", Qt::Key_S, ctrl, noView, Kind::action, Action::save},
        {"nano Control+X in normal mode", Qt::Key_X, ctrl, editor, Kind::pass},
        {"vim normal d", Qt::Key_D, {}, vimNormal, Kind::modeKey},
        // vim's normal sub-mode takes Control and Alt keys too: a line key or nothing, never the
        // text view's select all or paste. The program's chords and the caret's motions stay.
        {"vim normal Control+D", Qt::Key_D, ctrl, vimNormal, Kind::modeKey},
        {"vim normal Control+A", Qt::Key_A, ctrl, vimNormal, Kind::modeKey},
        {"vim normal Control+V", Qt::Key_V, ctrl, vimNormal, Kind::modeKey},
        {"vim normal Alt+X", Qt::Key_X, alt, vimNormal, Kind::modeKey},
        {"vim normal Control+Shift+V pastes", Qt::Key_V, ctrl | shift, vimNormal, Kind::action,
         Action::paste},
        {"vim normal Control+Shift+A", Qt::Key_A, ctrl | shift, vimNormal, Kind::action, Action::selectAll},
        {"vim normal Control+2", Qt::Key_2, ctrl, vimNormal, Kind::action, Action::switchToTab2},
        {"vim normal Control+Left", Qt::Key_Left, ctrl, vimNormal, Kind::pass},
        {"vim normal Super+Left", Qt::Key_Left, super, vimNormal, Kind::pass},
        {"vim insert Alt+X reaches the text, which types nothing", Qt::Key_X, alt, vimInsert, Kind::pass},
        {"vim insert Control+A is the text view's", Qt::Key_A, ctrl, vimInsert, Kind::pass},
        {"vim insert Escape", Qt::Key_Escape, {}, vimInsert, Kind::modeKey},
        {"vim insert letters are typed", Qt::Key_D, {}, vimInsert, Kind::pass},
        {"a plain letter in an editor", Qt::Key_D, {}, editor, Kind::pass},
        // Under a preview the modes leave the hidden text alone; the file commands still work.
        {"vim d under a preview", Qt::Key_D, {}, vimPreview, Kind::pass},
        {"nano Control+K under a preview", Qt::Key_K, ctrl, nanoPreview, Kind::pass},
        {"nano Control+U under a preview", Qt::Key_U, ctrl, nanoPreview, Kind::pass},
        {"nano Control+S under a preview", Qt::Key_S, ctrl, nanoPreview, Kind::action, Action::save},
        {"Control+Shift+S under a preview", Qt::Key_S, ctrl | shift, vimPreview, Kind::action, Action::save},
        {"Control+Shift+Z under a preview", Qt::Key_Z, ctrl | shift, vimPreview, Kind::pass},
        {"Shift+Alt+F under a preview", Qt::Key_F, alt | shift, nanoPreview, Kind::pass},
        // nano's other Control keys are the mode's, which does nothing with them, never the text
        // view's (select all, paste, undo); moving the caret stays the text view's.
        {"nano Control+A", Qt::Key_A, ctrl, nano, Kind::modeKey},
        {"nano Control+V", Qt::Key_V, ctrl, nano, Kind::modeKey},
        {"nano Control+Z", Qt::Key_Z, ctrl, nano, Kind::modeKey},
        {"nano Control+Backspace", Qt::Key_Backspace, ctrl, nano, Kind::modeKey},
        {"nano Control+Left", Qt::Key_Left, ctrl, nano, Kind::pass},
        // nano's Meta keys, and Control with Shift, are the mode's too (which does nothing).
        {"nano Alt+U", Qt::Key_U, alt, nano, Kind::modeKey},
        {"nano Alt+6", Qt::Key_6, alt, nano, Kind::modeKey},
        {"nano Control+Shift+B", Qt::Key_B, ctrl | shift, nano, Kind::modeKey},
        {"nano Alt+Left", Qt::Key_Left, alt, nano, Kind::pass},
        {"nano Alt+U in the find field", Qt::Key_U, alt, nanoFindField, Kind::pass},
        {"nano Control+End", Qt::Key_End, ctrl, nano, Kind::pass},
        // vim's command line has every key but the program's chords until Return or Escape.
        {"vim command line letter", Qt::Key_Q, {}, vimCommandLine, Kind::modeKey},
        {"vim command line Return", Qt::Key_Return, {}, vimCommandLine, Kind::modeKey},
        {"vim command line Control+V", Qt::Key_V, ctrl, vimCommandLine, Kind::modeKey},
        {"vim command line Alt+X", Qt::Key_X, alt, vimCommandLine, Kind::modeKey},
        {"vim command line Control+Shift+T", Qt::Key_T, ctrl | shift, vimCommandLine, Kind::action,
         Action::newTab},
        // A field of the editor (find, replace) with the keyboard has its keys: none reach the modes.
        {"vim d in the find field", Qt::Key_D, {}, vimFindField, Kind::pass},
        {"vim Return in the find field", Qt::Key_Return, {}, vimFindField, Kind::pass},
        {"nano Control+V in the find field", Qt::Key_V, ctrl, nanoFindField, Kind::pass},
        {"nano Control+K in the find field", Qt::Key_K, ctrl, nanoFindField, Kind::pass},
        {"nano Control+S in the find field", Qt::Key_S, ctrl, nanoFindField, Kind::action, Action::save},
        // The program's chords of other places, and any other Super chord, do nothing here.
        {"Control+Alt+1 switches a terminal's shell", Qt::Key_1, ctrl | alt, editor, Kind::ignored},
        {"Control+Shift+D splits a terminal", Qt::Key_D, ctrl | shift, vimNormal, Kind::ignored},
        {"Control+Shift+Space is dictation's", Qt::Key_Space, ctrl | shift, editor, Kind::ignored},
        {"Super+J", Qt::Key_J, super, editor, Kind::ignored},
        {"Control+Shift+Left selects a word", Qt::Key_Left, ctrl | shift, editor, Kind::pass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const editorkeys::Route route = editorkeys::route({c.key, c.mods}, c.state);
        EXPECT_EQ(route.kind, c.kind);
        if (c.kind == Kind::action) {
            EXPECT_STREQ(actions::name(route.action), actions::name(c.action));
        }
    }
}
