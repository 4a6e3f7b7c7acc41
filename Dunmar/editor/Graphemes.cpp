/*
 * Measures user-perceived characters on either side of a caret with Qt's grapheme boundary finder,
 * looking only at a window of kLongestCharacter code units, so the cost stays bounded however long
 * the cluster is. lengthBefore and lengthAfter find the cluster ending or starting at the
 * position. lengthBackspaceTakes starts from lengthBefore and narrows to the last code point when
 * the script of the cluster's first code point is not in the list that keeps clusters whole.
 */
#include "editor/Graphemes.h"

#include <QChar>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace graphemes {

int lengthBefore(QStringView text, qsizetype at) {
    // A position outside the text is moved to its nearer end.
    at = std::clamp<qsizetype>(at, 0, text.size());
    if (at == 0) return 0;
    // At position 1000 the window is units 744 to 1000; near the start it begins at 0.
    const qsizetype from = std::max<qsizetype>(0, at - kLongestCharacter);
    const QStringView stretch = text.sliced(from, at - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch);
    finder.setPosition(stretch.size());
    // If the window starts inside a longer cluster, its start counts as a boundary, so at most 256
    // units are taken in one step.
    const qsizetype start = finder.toPreviousBoundary();
    // If no usable boundary is found, one code unit is taken, so Backspace always makes progress.
    return start >= 0 && start < stretch.size() ? int(stretch.size() - start) : 1;
}

namespace {

// Whether the writing of `script` takes a character back one code point at a time, as its writers
// typed it.
bool takesBackOneByOne(QChar::Script script) {
    // The scripts listed here delete a cluster whole; every other script takes back only its last
    // code point.
    switch (script) {
    case QChar::Script_Unknown:
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Hangul:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return false;
    default:
        return true;
    }
}

} // namespace

int lengthBackspaceTakes(QStringView text, qsizetype at) {
    at = std::clamp<qsizetype>(at, 0, text.size());
    const int whole = lengthBefore(text, at);
    // A cluster of zero or one unit has nothing to narrow.
    if (whole < 2) return whole;
    const QStringView character = text.sliced(at - whole, whole);
    const bool pairAtStart = character[0].isHighSurrogate() && character[1].isLowSurrogate();
    // The script is judged by the cluster's first code point, decoded from a surrogate pair when
    // it starts with one.
    const char32_t base = pairAtStart ? QChar::surrogateToUcs4(character[0], character[1]) : character[0].unicode();
    const bool pairAtEnd = character[whole - 1].isLowSurrogate() && character[whole - 2].isHighSurrogate();
    const int last = pairAtEnd ? 2 : 1;
    // A character of one code point (a letter outside the first plane) goes whole in any writing.
    if (last == whole || !takesBackOneByOne(QChar::script(base))) return whole;
    // A Devanagari consonant followed by a vowel sign is two units, and Backspace takes only the
    // sign, one unit.
    return last;
}

int lengthAfter(QStringView text, qsizetype at) {
    at = std::clamp<qsizetype>(at, 0, text.size());
    // The window is capped at 256 units past the position, or at whatever remains of the text.
    const QStringView stretch = text.sliced(at, std::min(kLongestCharacter, text.size() - at));
    if (stretch.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch);
    const qsizetype next = finder.toNextBoundary();
    // As in lengthBefore, at least one unit is taken when no boundary follows.
    return next > 0 ? int(next) : 1;
}

} // namespace graphemes
