#pragma once

#include "terminalview/TerminalSelection.h"

#include <QByteArrayView>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class KineticScroll;
class Terminal;

// What one pane tells its program about the mouse once the program asked for it: presses,
// releases and motion as reports at cells of the live screen (whatever part of the history is
// shown), the wheel as wheel reports, and on the alternate screen of a program that does not read
// the mouse the wheel as cursor keys. Small wheel deltas add up to whole lines or columns. Main
// thread only.
class MouseReporter {
public:
    // `terminal` is the screen reported on and holds the program's choices (encoding, cursor keys);
    // `scroller` adds up small wheel moves; `toProgram` writes the reports to the program.
    MouseReporter(const Terminal& terminal, KineticScroll& scroller,
                  std::function<void(QByteArrayView)> toProgram)
        : terminal_(terminal), scroller_(scroller), toProgram_(std::move(toProgram)) {}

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

    const Terminal& terminal_;
    KineticScroll& scroller_;
    std::function<void(QByteArrayView)> toProgram_;
    // The cell of the last motion report: motion inside one cell is reported once.
    std::optional<std::pair<std::int64_t, std::int64_t>> lastMotionCell_;
};
