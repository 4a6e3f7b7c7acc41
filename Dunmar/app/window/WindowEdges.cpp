/*
 * Maps a pointer in the upward-measured borderless window to a resize zone and its cursor, and
 * turns a drag or double click on that zone into a new frame. keepUnderStatusItem can then widen a
 * docked window's dragged frame so the tray icon stays inside it. The functions are pure and share
 * only Edge and kEdgeInset.
 */
#include "app/window/WindowEdges.h"

#include <algorithm>

namespace edges {

// Each side is tested on its own and corners are checked first. With size 800 x 400, the point (5,
// 395) is topLeft when detached but only left when docked.
Edge edgeAt(const QPointF& p, const QSizeF& size, bool detached) {
    const double w = size.width();
    const double h = size.height();
    const bool left = p.x() < kEdgeInset;
    const bool right = p.x() > w - kEdgeInset;
    // Since y grows upwards, the strip with small y is the bottom.
    const bool bottom = p.y() < kEdgeInset;
    const bool top = detached && p.y() > h - kEdgeInset;
    if (top && left) return Edge::topLeft;
    if (top && right) return Edge::topRight;
    if (bottom && left) return Edge::bottomLeft;
    if (bottom && right) return Edge::bottomRight;
    if (left) return Edge::left;
    if (right) return Edge::right;
    if (top) return Edge::top;
    if (bottom) return Edge::bottom;
    return Edge::none;
}

Qt::CursorShape cursorFor(Edge edge) {
    switch (edge) {
    case Edge::left:
    case Edge::right:
        return Qt::SizeHorCursor;
    case Edge::top:
    case Edge::bottom:
        return Qt::SizeVerCursor;
    case Edge::topLeft:
    case Edge::bottomRight:
        return Qt::SizeFDiagCursor;
    case Edge::topRight:
    case Edge::bottomLeft:
        return Qt::SizeBDiagCursor;
    case Edge::none:
        break;
    }
    return Qt::ArrowCursor;
}

// The opposite side is recomputed from start, so it does not move even when the size is clamped.
// For example, with start x 100 and width 400 (right 500), dragging the left edge by dx +150 with
// a minimum width of 320 gives w 320 and x 180.
QRectF draggedFrame(Edge edge, const QRectF& start, double dx, double dy, const QSizeF& minSize) {
    double x = start.x(), y = start.y(), w = start.width(), h = start.height();
    const bool right = edge == Edge::right || edge == Edge::topRight || edge == Edge::bottomRight;
    const bool left = edge == Edge::left || edge == Edge::topLeft || edge == Edge::bottomLeft;
    const bool top = edge == Edge::top || edge == Edge::topLeft || edge == Edge::topRight;
    const bool bottom = edge == Edge::bottom || edge == Edge::bottomLeft || edge == Edge::bottomRight;
    if (right) w = std::max(minSize.width(), start.width() + dx);
    if (left) {
        w = std::max(minSize.width(), start.width() - dx);
        x = start.right() - w;
    }
    if (top) h = std::max(minSize.height(), start.height() + dy);
    if (bottom) {
        h = std::max(minSize.height(), start.height() - dy);
        y = start.bottom() - h; // QRectF::bottom() is the upper edge in upward coordinates
    }
    return QRectF(x, y, w, h);
}

// A side the edge does not move is never touched. With m 1000 and screenLeft 0, a left edge
// dragged to 990 becomes 970, while one at 900 stays.
QRectF keepUnderStatusItem(const QRectF& frame, double m, Edge edge, double screenLeft, double screenRight) {
    constexpr double kReach = 30;
    const bool movesLeft = edge == Edge::left || edge == Edge::topLeft || edge == Edge::bottomLeft;
    const bool movesRight = edge == Edge::right || edge == Edge::topRight || edge == Edge::bottomRight;
    QRectF f = frame;
    const double leftmost = std::max(m - kReach, screenLeft);
    if (movesLeft && f.left() > leftmost) f.setLeft(leftmost); // the right edge stays
    const double rightmost = std::min(m + kReach, screenRight);
    if (movesRight && f.right() < rightmost) f.setRight(rightmost);
    return f;
}

// Docked example: with vf (0, 0, 1920, 1050), a 1500 and upper edge 1040, left gives (0, 0, 1524,
// 1040) and right gives x 1476 with width 444. Top, the corners and none all take the whole of vf.
QRectF maximizedFrame(Edge edge, bool detached, const QRectF& vf, const QRectF& frame, double a) {
    constexpr double kPastIcon = 24;
    const double top = frame.bottom(); // the window's upper edge stays for a docked window
    switch (edge) {
    case Edge::left:
        if (detached) return QRectF(vf.x(), vf.y(), vf.width() * 0.5, vf.height());
        return QRectF(vf.x(), vf.y(), a + kPastIcon - vf.x(), top - vf.y());
    case Edge::right: {
        if (detached) return QRectF(vf.x() + vf.width() * 0.5, vf.y(), vf.width() * 0.5, vf.height());
        const double x = a - kPastIcon;
        return QRectF(x, vf.y(), vf.right() - x, top - vf.y());
    }
    case Edge::bottom:
        if (detached) return QRectF(frame.x(), vf.y(), frame.width(), vf.height());
        return QRectF(frame.x(), vf.y(), frame.width(), top - vf.y());
    default:
        return vf;
    }
}

} // namespace edges
