#pragma once

#include "actions/Action.h"
#include "chrome/EditorInputMode.h"

#include <QString>
#include <Qt>
#include <vector>

// The keys the window takes for itself while an editor tab is active, before they reach the
// editor: the chords of the bindings table that are live in editor tabs (tab switching with
// Control+1 to 9, the file and edit commands), nano's Control and Alt keys and every key of vim's
// normal sub-mode but the caret's motions (its command line takes every key while it is open).
// Everything else is passed on to the focused widget.
namespace editorkeys {

enum class Kind {
    pass,
    action,  // `action` is performed
    modeKey, // the editor's input mode (vim's keys, nano's cut) takes it
    ignored, // taken, and nothing happens: the key means nothing in an editor tab
};

struct KeyPress {
    int key = 0;                       // Qt::Key
    Qt::KeyboardModifiers modifiers{}; // as the event has them (Super is Meta)
    quint32 nativeScanCode = 0;
};

struct EditorState {
    bool activeTabIsEditor = false;
    EditorInputMode mode = EditorInputMode::normal;
    bool hasEditorView = false;
    bool vimInsert = false;      // vim's insert sub-mode (typing)
    bool vimCommandLine = false; // vim's command line is open
    bool previewShown = false;   // a preview stands in for the text
    // The text has the keyboard; false while one of the editor's fields (find, replace) has it,
    // whose keys are its own.
    bool textHasKeyboard = true;
};

struct Route {
    Kind kind = Kind::pass;
    Action action = Action::newTab; // for Kind::action
    bool consumed() const { return kind != Kind::pass; }
};

Route route(const KeyPress& key, const EditorState& editor);

// nano's Control keys that are the window's: Control with the letter performs the action.
struct WindowKey {
    Qt::Key key;
    Action action;
};
const std::vector<WindowKey>& nanoWindowKeys();

} // namespace editorkeys
