#pragma once

#include <QFont>
#include <QString>

namespace chrome {

// Whether `text` needs a shaper to be drawn right: joining scripts (Arabic, Syriac), the scripts of
// India and South-East Asia, combining marks, joiners and variation selectors, and everything
// outside the Basic Multilingual Plane (emoji and their sequences). Latin, Greek, Cyrillic, kana,
// Han and precomposed Hangul do not.
bool needsShaping(const QString& text);

// `font` for drawing or measuring `text`. A monospaced face draws text that needs no shaper the
// same without one, except that its programming ligatures stay apart ("</>" reads as three
// characters, as in the system's own monospaced face); unshaped, the face's substitution and
// positioning tables are never read nor held in memory. Proportional faces keep their kerning:
// they come back as they are, and so does every font for text that needs shaping.
QFont fontForText(const QFont& font, const QString& text);

} // namespace chrome
