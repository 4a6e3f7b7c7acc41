#pragma once

// What of text from outside may reach the program in a terminal: every paste, whatever it came
// from, and every other text typed into a pane on the user's behalf (a reply field, a suggestion
// taken from a history file).

#include <QString>
#include <string>
#include <string_view>

namespace pasting {

// As xterm does by default: TAB, LF and CR are kept, every other C0 control, DEL and every C1
// control is not. A line editor acts on those as keys (Control-U, Control-C, ESC sequences), a
// terminal acts on them as commands, and an ESC could close a bracketed paste early so that the
// rest ran as typed.
constexpr bool keptInPaste(char16_t c) {
    if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
    return c < 0x7F || c > 0x9F;
}

// The text without the characters a paste does not keep. UTF-16, as the toolkit holds text: each of
// those characters is one unit, so no pair is ever split.
std::u16string withoutControls(std::u16string_view text);
QString withoutControls(const QString& text);

// One line for a program's prompt, typed from a one-line field: the paste's controls are dropped,
// and line breaks become spaces, since each would end the answer early and type the rest as the
// next command.
QString asOneLine(const QString& text);

} // namespace pasting
