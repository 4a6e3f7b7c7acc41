#pragma once

#include <QStringView>

// Whether the fonts installed here can draw a text, asked of fontconfig: every character of it is
// in some font. One font need not have them all: Qt takes each character from the first font that
// has it. Spaces, control and invisible format characters need no glyph.
namespace fontcoverage {

bool covers(QStringView text);

} // namespace fontcoverage
