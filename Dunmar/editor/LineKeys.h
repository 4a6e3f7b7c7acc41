#pragma once

#include "editor/InputModeTypes.h"

#include <optional>
#include <vector>

// The text's Emacs-style line keys: Control with a letter moves the caret by a character or a
// line, or to either end of the line, or deletes forward. Where an input mode hands the text a
// Control key it has no command for (vim's normal sub-mode, nano mode), the key is one of these or
// nothing: never the plain text widget's own Control bindings (select all, paste, cut, undo), which
// a vim or nano user never means by them.
namespace linekeys {

enum class Action {
    lineStart,       // ^A: the start of the line
    lineEnd,         // ^E: the end of the line, before its line break
    forward,         // ^F: one character on
    backward,        // ^B: one character back
    down,            // ^N: one line down
    up,              // ^P: one line up
    deleteForward,   // ^D: the character after the caret (or the selection)
    deleteToLineEnd, // ^K: to the end of the line; at its end, the line break (or the selection)
};

struct LineKey {
    Qt::Key key; // held with Control and nothing else
    Action action;
};

// Every line key.
const std::vector<LineKey>& table();
// The line key `key` is (its letter with Control alone), or nothing.
std::optional<Action> actionFor(const ModeKey& key);
// What the line key does at the document's caret. Lines are the text's lines, not the rows a
// long line wraps into; the motions by a character or a line are the view's own.
ModeResult apply(Action action, const ModeDocument& document);

} // namespace linekeys
