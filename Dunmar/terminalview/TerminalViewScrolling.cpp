// Wheel and trackpad: wheel reports to programs that track the mouse, cursor keys on the alternate
// screen (both MouseReporter), and otherwise scrolling through the history with momentum and a snap back to
// the live screen; and the Shift+Page keys that page through the history.
#include "terminalview/ScrollMath.h"
#include "terminalview/TerminalView.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

void TerminalView::wheelEvent(QWheelEvent* event) {
    const scrolling::WheelDeltas d = scrolling::wheelDeltas(event->pixelDelta(), event->angleDelta());
    event->accept();
    if (d.dx == 0 && d.dy == 0) {
        // The end of a gesture carries no delta, yet it is what snaps a nearly live view back.
        if (event->phase() == Qt::ScrollEnd && !terminal_->modes().tracksMouse() && !terminal_->isAltScreen())
            scroller_.wheel(event->phase(), 0, true);
        return;
    }
    if (terminal_->modes().tracksMouse()) {
        reports_.wheel(gridPos(event->position()), d.dx, d.dy, d.precise);
        return;
    }
    if (terminal_->isAltScreen()) {
        reports_.wheelAsKeys(d.dx, d.dy, d.precise);
        return;
    }
    if (d.dy != 0) scroller_.wheel(event->phase(), d.dy, d.precise);
    if (d.dx != 0) reports_.wheelAsKeys(d.dx, 0, d.precise);
    if (selection_.isDragging()) selection_.dragTo(gridPos(event->position()));
}

bool TerminalView::handleHistoryKey(const QKeyEvent* event) {
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) return false;
    // A full-screen program or one that reads the mouse has its own use for these keys.
    if (terminal_->isAltScreen() || terminal_->modes().tracksMouse()) return false;
    const auto lines = std::int64_t(terminal_->scrollback().size());
    std::int64_t target = 0;
    switch (event->key()) {
    case Qt::Key_PageUp:
        target = scroller_.scrollbackOffset() + terminal_->rows();
        break;
    case Qt::Key_PageDown:
        target = scroller_.scrollbackOffset() - terminal_->rows();
        break;
    case Qt::Key_Home:
        target = lines;
        break;
    case Qt::Key_End:
        target = 0;
        break;
    default:
        return false;
    }
    scroller_.backToLive();
    // Whole lines, so that a page lands on a row boundary even after a smooth trackpad scroll.
    scroller_.setOffset(double(std::clamp<std::int64_t>(target, 0, lines)) * cellH());
    markDirty();
    return true;
}
