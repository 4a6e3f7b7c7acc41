#pragma once

#include "terminalview/PaneRedraw.h"

#include <QTimer>
#include <Qt>
#include <cstdint>
#include <optional>

class Terminal;
struct TerminalFonts;

// Scrolling one pane's main screen through its history: the offset from the live screen in
// points (smooth, part of a row at a time), the wheel's and the trackpad's moves with momentum and
// the snap back to the live screen, and the whole lines or columns a run of small deltas adds up
// to. The offset stays within the history; every change repaints the pane. Main thread only.
class KineticScroll {
public:
    // `terminal` holds the history scrolled through, `fonts` the height of its rows (both outlive
    // this); `redraw` shows each move.
    KineticScroll(const Terminal& terminal, const TerminalFonts& fonts, PaneRedraw redraw);

    // The offset from the live screen, in points (0: the live screen).
    double offset() const { return offset_; }
    // Sets the offset, limited to the history, and repaints.
    void setOffset(double points);
    // The whole rows scrolled back, and whether any part of the history is shown.
    std::int64_t scrollbackOffset() const;
    bool isScrolledBack() const;

    // A vertical move of the wheel or the trackpad in its gesture's phase, in points.
    void wheel(Qt::ScrollPhase phase, double dy, bool precise);
    // The output pushed `pushed` lines into the history: a view scrolled back keeps showing the
    // same lines, one nearly live follows the output.
    void followOutput(std::int64_t pushed);
    // Back to the live screen: no offset, no momentum, nothing added up.
    void backToLive();
    // As backToLive, the sideways sum too (a new shell).
    void reset();

    // Adds a delta in lines (columns) and takes the whole ones it makes, at most a bound per event.
    std::optional<int> consumeLines(double dy);
    std::optional<int> consumeCols(double dx);
    double accumulator() const { return accumulator_; }

    double velocity() const { return velocity_; }
    void startMomentum();
    void stopMomentum();
    bool isMomentumActive() const { return momentum_.isActive(); }

private:
    void moveBy(double points);
    void momentumTick();
    std::size_t historyLines() const;

    double rowHeight() const;

    const Terminal& terminal_;
    const TerminalFonts& fonts_;
    PaneRedraw redraw_;
    double offset_ = 0;
    double velocity_ = 0;
    double accumulator_ = 0;
    double hAccumulator_ = 0;
    QTimer momentum_;
};
