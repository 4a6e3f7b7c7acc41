/*
 * Turns mouse events over a pane into bytes for its program. Presses, releases and motion go
 * through mousereport::encode in the encoding the terminal chose. Wheel moves become
 * scrolling::wheelReport reports, or cursor keys through wheelAsKeys. Positions count history rows
 * first, so screenRow maps them onto the live screen. Wheel deltas are added up in the shared
 * KineticScroll, which hands back only whole lines or columns.
 */
#include "terminalview/MouseReporter.h"

#include "engine/Terminal.h"
#include "terminalview/KineticScroll.h"
#include "terminalview/MouseReport.h"
#include "terminalview/ScrollMath.h"

#include <algorithm>

// With 100 history lines and 24 rows, buffer row 110 reports as screen row 10. Rows above the
// screen clamp to 0, and rows below it to 23.
std::int64_t MouseReporter::screenRow(const GridPos& pos) const {
    const Terminal& terminal = terminal_;
    return std::clamp<std::int64_t>(pos.row - std::int64_t(terminal.scrollback().size()), 0,
                                    terminal.rows() - 1);
}

// Reports count cells from 1, so both coordinates are shifted by one here.
void MouseReporter::send(int button, std::int64_t col, std::int64_t row, bool release) {
    toProgram_(
        QByteArrayView(mousereport::encode(button, col + 1, row + 1, release, terminal_.mouseEncoding())));
}

void MouseReporter::button(int button, const GridPos& pos, bool release) {
    const std::pair<std::int64_t, std::int64_t> cell{pos.col, screenRow(pos)};
    send(button, cell.first, cell.second, release);
    // Motion is reported from the cell of the press on.
    lastMotionCell_ = release ? std::nullopt : std::optional(cell);
}

void MouseReporter::motion(int button, const GridPos& pos) {
    const std::pair<std::int64_t, std::int64_t> cell{pos.col, screenRow(pos)};
    // Pointer events arrive for every pixel; the program only learns of a new cell.
    if (lastMotionCell_ == cell) return;
    // The new cell is stored before sending, so repeated events inside it stay silent.
    lastMotionCell_ = cell;
    send(button, cell.first, cell.second, false);
}

void MouseReporter::wheel(const GridPos& pos, double dx, double dy, bool precise) {
    const std::int64_t row = screenRow(pos);
    KineticScroll& scroller = scroller_;
    const auto sendWheel = [&](int button, int count) {
        const QByteArray report =
            scrolling::wheelReport(button, pos.col + 1, row + 1, terminal_.mouseEncoding());
        // n whole lines become n copies of one report, sent in one write.
        toProgram_(QByteArrayView(report.repeated(count)));
    };
    if (dy != 0)
        if (const std::optional<int> n = scroller.consumeLines(scrolling::lineDelta(dy, precise)))
            sendWheel(dy > 0 ? mousereport::kWheelUp : mousereport::kWheelDown, *n);
    if (dx != 0)
        if (const std::optional<int> n = scroller.consumeCols(scrolling::lineDelta(dx, precise)))
            sendWheel(dx > 0 ? mousereport::kWheelRight : mousereport::kWheelLeft, *n);
}

void MouseReporter::wheelAsKeys(double dx, double dy, bool precise) {
    // The program's application cursor mode picks which cursor key form scrolling::cursorKey
    // builds.
    const bool app = terminal_.mode(Mode::appCursor);
    KineticScroll& scroller = scroller_;
    if (dy != 0)
        if (const std::optional<int> n = scroller.consumeLines(scrolling::lineDelta(dy, precise)))
            toProgram_(QByteArrayView(scrolling::cursorKey(dy > 0 ? 'A' : 'B', app).repeated(*n)));
    if (dx != 0)
        if (const std::optional<int> n = scroller.consumeCols(scrolling::lineDelta(dx, precise)))
            toProgram_(QByteArrayView(scrolling::cursorKey(dx > 0 ? 'C' : 'D', app).repeated(*n)));
}
