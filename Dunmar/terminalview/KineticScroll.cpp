#include "terminalview/KineticScroll.h"

#include "engine/Terminal.h"
#include "terminalview/ScrollMath.h"
#include "terminalview/TerminalFonts.h"

KineticScroll::KineticScroll(const Terminal& terminal, const TerminalFonts& fonts, PaneRedraw redraw)
    : terminal_(terminal), fonts_(fonts), redraw_(std::move(redraw)) {
    momentum_.setInterval(scrolling::kMomentumTickMs);
    momentum_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&momentum_, &QTimer::timeout, &momentum_, [this] { momentumTick(); });
}

std::size_t KineticScroll::historyLines() const {
    return terminal_.scrollback().size();
}

double KineticScroll::rowHeight() const {
    return fonts_.cellH;
}

void KineticScroll::setOffset(double points) {
    offset_ = scrolling::clampOffset(points, rowHeight(), historyLines());
    redraw_.requestRepaint();
}

std::int64_t KineticScroll::scrollbackOffset() const {
    return scrolling::scrollbackOffset(offset_, rowHeight());
}

bool KineticScroll::isScrolledBack() const {
    return scrolling::isScrolledBack(offset_, rowHeight());
}

void KineticScroll::moveBy(double points) {
    setOffset(offset_ + points);
}

void KineticScroll::wheel(Qt::ScrollPhase phase, double dy, bool precise) {
    switch (phase) {
    case Qt::ScrollBegin:
    case Qt::ScrollUpdate:
        stopMomentum();
        moveBy(dy * scrolling::kTrackpadGain);
        break;
    case Qt::ScrollMomentum:
        moveBy(dy * scrolling::kTrackpadGain);
        break;
    case Qt::ScrollEnd:
        if (offset_ < rowHeight() * 0.5) offset_ = 0;
        redraw_.requestRepaint();
        break;
    case Qt::NoScrollPhase:
        stopMomentum();
        if (precise) {
            // A device that reports pixels but no gesture phases (touchpads under X11) sends a
            // stream of small deltas, one per frame; each must move the view by itself; adding
            // them all to a momentum velocity would throw the view far into the history.
            moveBy(dy * scrolling::kTrackpadGain);
            break;
        }
        velocity_ = scrolling::addWheelVelocity(0, dy, rowHeight());
        moveBy(velocity_);
        startMomentum();
        break;
    }
}

void KineticScroll::followOutput(std::int64_t pushed) {
    if (offset_ <= 0) return;
    if (isScrolledBack()) {
        // Every pushed line moves the shown lines one row further from the bottom, whether or
        // not the full history dropped one at its top in exchange.
        offset_ = scrolling::clampOffset(offset_ + rowHeight() * double(pushed), rowHeight(), historyLines());
    } else {
        // A sliver of a row shows the live screen; let it follow the output.
        offset_ = 0;
    }
}

void KineticScroll::backToLive() {
    offset_ = 0;
    accumulator_ = 0;
    stopMomentum();
}

void KineticScroll::reset() {
    backToLive();
    hAccumulator_ = 0;
}

std::optional<int> KineticScroll::consumeLines(double dy) {
    return scrolling::consume(accumulator_, dy, scrolling::kMaxLinesPerEvent);
}

std::optional<int> KineticScroll::consumeCols(double dx) {
    return scrolling::consume(hAccumulator_, dx, scrolling::kMaxColsPerEvent);
}

void KineticScroll::startMomentum() {
    if (!momentum_.isActive()) momentum_.start();
}

void KineticScroll::stopMomentum() {
    velocity_ = 0;
    momentum_.stop();
}

void KineticScroll::momentumTick() {
    const std::optional<scrolling::MomentumStep> step = scrolling::momentumStep(velocity_);
    if (!step) {
        stopMomentum();
        return;
    }
    offset_ = scrolling::clampOffset(offset_ + step->move, rowHeight(), historyLines());
    velocity_ = step->velocity;
    redraw_.requestRepaint();
}
