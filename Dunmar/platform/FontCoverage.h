#pragma once

#include <QString>
#include <QStringView>

// Whether the fonts installed here can draw a text, asked of fontconfig: every character of it is
// in some font. One font need not have them all: Qt takes each character from the first font that
// has it.
namespace fontcoverage {

// Spaces, controls and the characters a text shows nothing for (format characters, variation
// selectors, joiners) need no glyph: a font without them still draws the text around them.
bool needsGlyph(char32_t c);

bool covers(QStringView text);

// The fonts fontconfig falls back to from a family, in its order (that family first, then
// monospaced fonts when asked for), sorted once; asked which of them has every character of a text.
class FallbackFonts {
public:
    FallbackFonts(const QString& family, bool preferMonospace);
    ~FallbackFonts();
    FallbackFonts(const FallbackFonts&) = delete;
    FallbackFonts& operator=(const FallbackFonts&) = delete;

    // The family of the first font that has every character of the text that needs a glyph; empty
    // when none has.
    QString familyWithAll(QStringView text) const;

private:
    struct Sorted;
    Sorted* sorted_ = nullptr;
};

} // namespace fontcoverage
