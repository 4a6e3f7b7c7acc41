#pragma once

#include "editor/EditorModes.h"
#include "editor/InputModeTypes.h"

#include <optional>
#include <vector>

// vim's modal subset: a normal sub-mode of one- and two-key commands, an insert sub-mode for typing
// that only Escape leaves, and the command line that ":" opens. It keeps its own state (the
// sub-mode, the first half of dd or yy, the command line being typed, the message of the last
// command, the yank buffer) and answers each key with the edits and commands it stands for.
//
// As in vim, the empty place after a text's final line break is not a line: the caret there stands
// on the last line, and no motion or deletion leaves it there.
class VimMode {
public:
    // A command of the normal sub-mode: the character that runs it, or for a key that types none
    // (the arrows) the key.
    struct NormalKey {
        const char* text;
        Qt::Key key;
        ModeResult (*run)(VimMode& vim, const ModeDocument& document);
    };
    static const std::vector<NormalKey>& normalKeys();
    // The two-key commands: the letter typed twice (dd deletes the line, yy yanks it).
    struct TwoKeyOp {
        QChar letter;
        bool deletes;
    };
    static const std::vector<TwoKeyOp>& twoKeyOps();
    // The commands of the command line, as typed after ":" and run by Return.
    struct LineCommand {
        const char* name;
        ModeResult (*run)(VimMode& vim, const ModeDocument& document);
    };
    static const std::vector<LineCommand>& lineCommands();

    VimSubMode subMode() const { return subMode_; }
    // Back to normal clears every half-typed command, the command line included.
    void setSubMode(VimSubMode mode);

    bool pendingD() const { return pendingD_; }
    bool pendingY() const { return pendingY_; }
    const QString& yankBuffer() const { return yankBuffer_; }
    // The command typed after ":" so far, while the command line is open.
    const std::optional<QString>& commandLine() const { return commandLine_; }
    bool commandLineOpen() const { return commandLine_.has_value(); }
    // What the last command had to say (an error), until the next key.
    const QString& message() const { return message_; }

    // A key of the normal sub-mode or of the command line, or Escape in the insert sub-mode: the
    // window routes nothing else here. In the normal sub-mode every key is consumed, whether it
    // means something or not: a Control key is one of the text's line keys or nothing, and a key
    // with Alt is nothing.
    ModeResult handleKey(const ModeKey& key, const ModeDocument& document);
    // A close that waited for a save found the text changed again meanwhile: it says so as :q does.
    void noteUnsavedAtClose();
    // Text an input method composed, as typed keys: the command line takes it; the normal sub-mode
    // lets none of it reach the text.
    void handleComposedText(const QString& text);
    // Pasted text, while the command line is open: it goes onto the line, as one line (a line
    // break would run the command unread) of printable characters, as far as the line has room.
    // False, taking nothing, while the line is closed.
    bool pasteIntoCommandLine(const QString& text);

    // The longest command line kept; vim's commands are a few letters.
    static constexpr int kMaxCommandLine = 256;

private:
    // dd and yy; nothing when the key is neither half.
    std::optional<ModeResult> handleVimTwoKeyOp(const ModeKey& key, const ModeDocument& document);
    ModeResult handleVimKey(const ModeKey& key, const ModeDocument& document);
    // A key with Control or Alt in the normal sub-mode.
    static ModeResult handleChord(const ModeKey& key, const ModeDocument& document);
    ModeResult handleCommandLineKey(const ModeKey& key, const ModeDocument& document);
    ModeResult runCommand(const QString& command, const ModeDocument& document);
    // p: the yank buffer as a line below this one.
    ModeResult put(const ModeDocument& document) const;

    VimSubMode subMode_ = VimSubMode::normal;
    QString yankBuffer_;
    std::optional<QString> commandLine_;
    QString message_;
    bool pendingD_ = false;
    bool pendingY_ = false;
};
