#pragma once

#include <QString>
#include <Qt>
#include <optional>
#include <vector>

// What the nano and vim input modes read of a document and what they give back for a key: the
// modes never touch a widget, so a key string and a text are all a test needs.

// A key as the window hands it over: the characters it types and its Qt::Key code.
struct ModeKey {
    QString text;
    int key = 0;
    Qt::KeyboardModifiers modifiers{};
};

// Control held, and no other modifier that counts (Shift, Alt, Super); the keypad flag never decides.
inline bool isControlAlone(const ModeKey& key) {
    const Qt::KeyboardModifiers held =
        key.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    return held == Qt::ControlModifier;
}

// A line of the text: where it starts and how long it is, with its line break when it has one.
struct ModeLine {
    int location = 0;
    int length = 0;
    bool hasBreak = false;
    int contentEnd() const { return location + length - (hasBreak ? 1 : 0); }
    int end() const { return location + length; }
};

class ModeDocument {
public:
    virtual ~ModeDocument() = default;
    virtual int caret() const = 0;
    // The other end of the selection; the caret when nothing is selected.
    virtual int anchor() const { return caret(); }
    virtual int length() const = 0;
    virtual ModeLine lineAt(int position) const = 0;
    virtual QString textIn(int from, int length) const = 0;
    // Changes that are not in the file yet.
    virtual bool isModified() const = 0;
};

// Replaces [from, from + length) with `text`, as typed text would (an undoable edit).
struct ModeEdit {
    int from = 0;
    int length = 0;
    QString text;
    bool operator==(const ModeEdit&) const = default;
};

// What a key did. The edits apply in order, then the caret goes to `caret` when set, then the
// view makes the `motion` (lines move as they are laid out, which only the view knows), then it
// runs the `command`.
struct ModeResult {
    enum class Motion { none, left, right, up, down };
    // close lets a text go that has nothing unsaved; closeDiscarding lets it go with its changes,
    // unasked; saveThenClose closes only once the save has written the file.
    enum class Command { none, save, close, closeDiscarding, saveThenClose, copyToClipboard };

    bool consumed = false;
    std::vector<ModeEdit> edits;
    std::optional<int> caret;
    Motion motion = Motion::none;
    // The motion is not made when it would end past the text's final line break, where vim has no
    // line.
    bool withinLines = false;
    Command command = Command::none;
    QString clipboardText; // for copyToClipboard

    static ModeResult taken() {
        ModeResult result;
        result.consumed = true;
        return result;
    }
    // Taken, and the caret goes to `position`.
    static ModeResult caretTo(int position) {
        ModeResult result = taken();
        result.caret = position;
        return result;
    }
    // Taken, and the view makes the motion.
    static ModeResult moving(Motion motion) {
        ModeResult result = taken();
        result.motion = motion;
        return result;
    }
};
