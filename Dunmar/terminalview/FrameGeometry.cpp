/*
 * Derives where one frame's rows go from the scroller's offset and the scrollback size.
 */
#include "terminalview/FrameGeometry.h"

#include "engine/Terminal.h"
#include "terminalview/KineticScroll.h"

#include <algorithm>
#include <cmath>

FrameGeometry FrameGeometry::of(const Terminal& terminal, const KineticScroll& scroller, qreal cellH) {
    FrameGeometry frame;
    frame.cellH = cellH;
    frame.scrolledBack = scroller.isScrolledBack();
    // Half a row or less counts as the live screen, drawn without any offset.
    const double s = frame.scrolledBack ? scroller.offset() : 0.0;
    // Example: offset 40 with cellH 16 gives frac 8 and extra 1, so drawn row 0 starts one buffer
    // row higher; the max keeps fmod off a height below 1.
    frame.frac = std::fmod(s, std::max(cellH, 1.0));
    frame.extra = frame.frac > 0.001 ? 1 : 0;
    frame.scrollbackCount = std::int64_t(terminal.scrollback().size());
    frame.first =
        frame.scrollbackCount - (frame.scrolledBack ? scroller.scrollbackOffset() : 0) - frame.extra;
    return frame;
}
