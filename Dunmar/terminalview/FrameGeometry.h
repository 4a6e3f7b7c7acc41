#pragma once

#include <QtGlobal>
#include <cstdint>

class KineticScroll;
class Terminal;

// The room between a pane's edges and its grid.
inline constexpr qreal kPanePaddingX = 16.0;
inline constexpr qreal kPanePaddingY = 10.0;

// Where the rows of one frame of a pane go: the live screen, or the history scrolled into by whole
// rows and a part of one, whose row then shows at the top over an extra drawn row.
struct FrameGeometry {
    bool scrolledBack = false;
    double frac = 0;        // the part of a row scrolled, in points
    std::int64_t extra = 0; // 1 when a partly scrolled row shows at the top
    std::int64_t first = 0; // buffer index of drawn row 0
    std::int64_t scrollbackCount = 0;
    qreal cellH = 16;

    static FrameGeometry of(const Terminal& terminal, const KineticScroll& scroller, qreal cellH);
    // The top of drawn row r (0 to the terminal's rows + extra).
    qreal rowTop(std::int64_t r) const { return frac + cellH * qreal(r - extra) + kPanePaddingY; }
};
