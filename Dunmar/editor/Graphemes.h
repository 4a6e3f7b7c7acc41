#pragma once

#include <QStringView>

// Characters as a reader sees them: a letter with its combining marks, a pair of surrogates, an
// emoji sequence held together by zero-width joiners, a flag. The keys that delete a character
// take a whole one, so that no part of it is left behind (a joiner on its own, a mark without its
// letter, half a flag).
namespace graphemes {

// A character is looked for within this many code units of the caret: a longer one (a letter
// under hundreds of marks) is taken in parts of about this size.
inline constexpr qsizetype kLongestCharacter = 256;

// The length in code units of the character that ends at `at` in `text`: 0 at its start.
int lengthBefore(QStringView text, qsizetype at);
// The length in code units of the character that begins at `at`: 0 at its end.
int lengthAfter(QStringView text, qsizetype at);
// The length in code units that Backspace takes before `at`: the whole character, except where
// the writing its letter belongs to takes a character back one code point at a time (a vowel sign
// of Devanagari or Thai, a harakah of Arabic, a point of Hebrew, the second letter of a conjunct):
// there the last code point alone. A letter of Latin, Greek or Cyrillic script goes with its
// marks, and so do emoji, flags, keycaps and syllables of Hangul.
int lengthBackspaceTakes(QStringView text, qsizetype at);

} // namespace graphemes
