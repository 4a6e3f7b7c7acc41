#pragma once

#include <QFont>
#include <QString>

// Registers the font files that ship beside the executable and the packaged Fira Code and
// JetBrains Mono files, for this process, where fontconfig does not list their family already.
// Runs once; missing or unreadable files are skipped.
void loadTerminalFonts();

// The four faces a pane draws with and the cell they give. Sizes are in the view's logical pixels
// (the unit of all view geometry), whatever the screen's resolution.
struct TerminalFonts {
    QFont font;
    QFont boldFont;
    QFont italicFont;
    QFont boldItalicFont;
    qreal cellW = 8;
    qreal cellH = 16;
    qreal ascent = 12;              // from a cell's top to the baseline of its glyph
    bool regularIsFallback = false; // the family's regular face is not installed
    bool boldIsFallback = false;    // bold uses the system monospace font
};

// The fonts for a size (10 when not above 0) and an index into terminalfonts::kOffered (out of
// range: 0).
TerminalFonts makeTerminalFonts(double size, qint64 familyIndex);

// The cell width of a font: the advance of "M" rounded up, or the widest advance when the font has
// no such glyph.
qreal monoAdvance(const QFont& font);
