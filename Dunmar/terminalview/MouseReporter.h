#pragma once

#include "terminalview/TerminalSelection.h"

#include <cstdint>
#include <optional>
#include <utility>

class TerminalView;

// What one pane tells its program about the mouse once the program asked for it: presses,
// releases and motion as reports at cells of the live screen (whatever part of the history is
// shown), the wheel as wheel reports, and on the alternate screen of a program that does not read
// the mouse the wheel as cursor keys. Small wheel deltas add up to whole lines or columns. Main
// thread only.
class MouseReporter {
public:
    explicit MouseReporter(TerminalView& pane) : pane_(pane) {}

    // A press or a release of `button` (mousereport::kLeft, kMiddle, kRight) at a buffer position.
    void button(int button, const GridPos& pos, bool release);
    // The pointer at a buffer position with `button` (kLeftDrag, kMotion); one report per cell.
    void motion(int button, const GridPos& pos);
    // A wheel or trackpad move over a buffer position, in points.
    void wheel(const GridPos& pos, double dx, double dy, bool precise);
    // A wheel move as cursor keys, in the cursor mode the program chose.
    void wheelAsKeys(double dx, double dy, bool precise);

private:
    // The row of the live screen a buffer position reports as, within the screen.
    std::int64_t screenRow(const GridPos& pos) const;
    void send(int button, std::int64_t col, std::int64_t row, bool release);

    TerminalView& pane_;
    // The cell of the last motion report: motion inside one cell is reported once.
    std::optional<std::pair<std::int64_t, std::int64_t>> lastMotionCell_;
};
