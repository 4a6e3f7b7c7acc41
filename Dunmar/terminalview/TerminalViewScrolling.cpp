// Wheel and trackpad: wheel reports to programs that track the mouse, cursor keys on the alternate
// screen, and otherwise scrolling through the history with momentum and a snap back to the live
// screen; and the Shift+Page keys that page through the history.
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
        sendWheelReports(event, d.dx, d.dy, d.precise);
        return;
    }
    if (terminal_->isAltScreen()) {
        sendWheelKeys(d.dx, d.dy, d.precise);
        return;
    }
    if (d.dy != 0) scroller_.wheel(event->phase(), d.dy, d.precise);
    if (d.dx != 0) sendWheelKeys(d.dx, 0, d.precise);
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

void TerminalView::sendWheelReports(const QWheelEvent* event, double dx, double dy, bool precise) {
    const GridPos pos = gridPos(event->position());
    // Reports carry the row on the live screen, whatever part of the history is shown.
    const std::int64_t screenRow = std::clamp<std::int64_t>(
        pos.row - std::int64_t(terminal_->scrollback().size()), 0, terminal_->rows() - 1);
    const auto send = [&](int button, int count) {
        const QByteArray report =
            scrolling::wheelReport(button, pos.col + 1, screenRow + 1, terminal_->mouseEncoding());
        process_.write(QByteArrayView(report.repeated(count)));
    };
    if (dy != 0)
        if (const std::optional<int> n = scroller_.consumeLines(scrolling::lineDelta(dy, precise)))
            send(dy > 0 ? 64 : 65, *n);
    if (dx != 0)
        if (const std::optional<int> n = scroller_.consumeCols(scrolling::lineDelta(dx, precise)))
            send(dx > 0 ? 67 : 66, *n);
}

void TerminalView::sendWheelKeys(double dx, double dy, bool precise) {
    const bool app = terminal_->mode(Mode::appCursor);
    if (dy != 0)
        if (const std::optional<int> n = scroller_.consumeLines(scrolling::lineDelta(dy, precise)))
            process_.write(QByteArrayView(scrolling::cursorKey(dy > 0 ? 'A' : 'B', app).repeated(*n)));
    if (dx != 0)
        if (const std::optional<int> n = scroller_.consumeCols(scrolling::lineDelta(dx, precise)))
            process_.write(QByteArrayView(scrolling::cursorKey(dx > 0 ? 'C' : 'D', app).repeated(*n)));
}
