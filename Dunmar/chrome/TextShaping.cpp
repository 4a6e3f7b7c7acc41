/*
 * Decides whether a text needs a shaper, and gives monospaced fonts a no-shaping strategy for text
 * that needs none. needsShaping feeds fontForText's choice.
 */
#include "chrome/TextShaping.h"

#include "chrome/KeptFonts.h"

namespace chrome {

// Scans UTF-16 units and returns true at the first that needs shaping: precomposed "é" (U+00E9) is
// skipped below U+0300, while "e" followed by U+0301 stops at the non-spacing mark. A surrogate
// means a character outside the Basic Multilingual Plane.
bool needsShaping(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x0300) continue; // Latin-1, Latin Extended and the spacing modifier letters
        if (c.isSurrogate()) return true;
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format: // joiners, bidirectional controls, soft hyphens
            return true;
        default:
            break;
        }
        if (u >= 0xfe00 && u <= 0xfe0f) return true; // variation selectors
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Bopomofo:
            continue;
        case QChar::Script_Hangul:
            if (u >= 0xac00 && u <= 0xd7a3) continue; // precomposed syllables; the jamo combine
            return true;
        default:
            return true;
        }
    }
    return false;
}

QFont fontForText(const QFont& font, const QString& text) {
    if (!font.fixedPitch() || needsShaping(text)) return font;
    QFont unshaped = font;
    // The flag is OR'd into the font's existing strategy, so its other strategy bits survive.
    unshaped.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return keptFont(unshaped);
}

} // namespace chrome
