#include "app/tabs/EditorKeyRouting.h"

#include "actions/KeyBindings.h"
#include "platform/KeyMapping.h"

namespace editorkeys {
namespace {

using namespace keymap;

// The four modifiers that are compared; the keypad flag never decides.
Qt::KeyboardModifiers held(Qt::KeyboardModifiers m) {
    return m & (kShift | kControl | kOption | kCommand);
}

// The commands that act on the editor's text, which a tab without its view cannot do.
bool needsEditorView(Action action) {
    switch (action) {
    case Action::copy:
    case Action::paste:
    case Action::cut:
    case Action::selectAll:
    case Action::undo:
    case Action::redo:
    case Action::find:
    case Action::formatDocument:
        return true;
    default:
        return false;
    }
}

bool isCaretMotion(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

Route perform(Action action) {
    return {Kind::action, action};
}

} // namespace

const std::vector<WindowKey>& nanoWindowKeys() {
    static const std::vector<WindowKey> keys{{Qt::Key_S, Action::save}, {Qt::Key_X, Action::closeTab}};
    return keys;
}

Route route(const KeyPress& key, const EditorState& editor) {
    if (!editor.activeTabIsEditor) return {};
    const Qt::KeyboardModifiers mods = held(key.modifiers);

    // 1. The program's chords, from the one table.
    const QKeyCombination chord = bindings::chordOf(key.key, key.modifiers, key.nativeScanCode);
    // Those that act on the text need it on show: under a preview they would change it unseen.
    if (const std::optional<Action> action = bindings::actionFor(chord, bindings::Place::editor)) {
        if (!needsEditorView(*action) || (editor.hasEditorView && !editor.previewShown))
            return perform(*action);
    } else if ((bindings::isProgramChord(chord) || (mods & kCommand)) && !isCaretMotion(key.key)) {
        // A chord the program binds in terminals (Control+Alt+1 switches their shell) and any
        // other Super chord mean nothing here: they do nothing rather than type their key into the
        // text. Moving the caret, and selecting with Shift, stays the text view's.
        return {Kind::ignored};
    }

    // The modes act on the text: while a field of the editor (find, replace) has the keyboard, its
    // keys are the field's.
    const bool textKeys = editor.hasEditorView && !editor.previewShown && editor.textHasKeyboard;

    // 2. nano's Control keys; save and close also without an editor view. They stay nano's: no
    // chord of the table is plain Control with a letter. The other Control and Alt (Meta) keys go to
    // the mode too, which does what nano mode defines (^K cuts, ^U pastes nano's cut buffer, the
    // text's line keys that nano shares) or nothing: nano binds nearly every Control and Meta key,
    // and the text view's own meaning of one (^A selects all, ^V pastes, ^Z undoes, Alt+U types a
    // "u") is never what a nano user asked for.
    if (editor.mode == EditorInputMode::nano && (mods & (kControl | kOption))) {
        if (mods == kControl) {
            for (const WindowKey& windowKey : nanoWindowKeys())
                if (windowKey.key == key.key) return perform(windowKey.action);
        }
        // Moving the caret changes no text, and nano moves with these keys too.
        if (isCaretMotion(key.key)) return {};
        if (textKeys) return {Kind::modeKey};
    }

    // 3. vim: in insert mode only Escape is taken; in normal mode every key goes to vim, so nothing
    // is typed and no Control key acts as the text view's (select all, paste): vim makes a Control
    // key one of the text's line keys or nothing, and a key with Alt nothing. Under a preview the
    // keys are the page's (scrolling): vim would change the text out of sight.
    if (editor.mode == EditorInputMode::vim && textKeys) {
        if (editor.vimInsert) return key.key == Qt::Key_Escape ? Route{Kind::modeKey} : Route{};
        // A command being typed keeps every key until Return or Escape: none is typed into the
        // text, and none reaches another tab.
        if (editor.vimCommandLine) return {Kind::modeKey};
        // The caret moved with Control or Alt (by words, to either end of the text) or with Super.
        if ((mods & (kControl | kOption | kCommand)) && isCaretMotion(key.key)) return {};
        return {Kind::modeKey};
    }
    return {};
}

} // namespace editorkeys
