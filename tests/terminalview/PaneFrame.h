#pragma once

// One pane's frames drawn on their own into images with the real fonts, through the pane's own
// painter, and where a frame may have ink at all: tests of what a frame shows and the drawing
// fuzzer share them.

#include "engine/Terminal.h"
#include "terminalview/BidiRows.h"
#include "terminalview/FramePainter.h"
#include "terminalview/KineticScroll.h"
#include "terminalview/TerminalFonts.h"
#include "terminalview/TerminalSelection.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <optional>

struct PaneFrame {
    // A screen of cols x rows drawn with the fonts of a size and a family index, as a pane has them.
    PaneFrame(std::int64_t cols, std::int64_t rows, double fontSize = 12, qint64 family = 0);

    // The whole pane, for the screen's size now.
    QSize size() const;
    // A frame of the whole pane, with or without the keyboard.
    FrameState state(bool focused) const;
    // Draws the whole pane; `shown` gets what the frame reports.
    QImage draw(const FrameState& state, FrameShown* shown = nullptr);

    Terminal terminal;
    TerminalFonts fonts;
    KineticScroll scroller{terminal, fonts, {}};
    TerminalSelection selection{terminal, {}};
    BidiRows bidi;
    FramePainter painter{terminal, fonts, scroller, selection, bidi};

private:
    QImage image_;
};

// The first pixel of `frame`, a frame of `pane` drawn with `state`, that is not the pane's
// background where nothing of that frame may put ink; nothing when there is none. Ink may fall in
// the cells that hold something to draw (a character, a background other than the pane's, a
// decoration, the selection) and, for a cell with a character, up to half a row above and below it
// where the marks of a letter reach (cut at the grid for a row partly scrolled out, at its own row
// for a double-height one); and on the cursor's cell, the images placed on the grid and the scroll
// badge. Search marks and a suggestion's ghost text draw elsewhere: a frame checked here has none.
std::optional<QPoint> strayInk(const PaneFrame& pane, const FrameState& state, const QImage& frame);
