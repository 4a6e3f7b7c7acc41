// Size, fonts, the mapping between points and buffer positions, and what the pane shows as text.
#include "terminalview/ProgramResizeGate.h"
#include "terminalview/ScreenText.h"
#include "terminalview/ScrollMath.h"
#include "terminalview/TerminalView.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>

using screentext::joinTrimmedLines;
using screentext::stringOf;

// ---- Grid size ---------------------------------------------------------------------------------

std::pair<std::int64_t, std::int64_t> TerminalView::gridSizeFor(QSizeF size) const {
    // Divides the free room by the cell size, with the cell held to at least 1 so a zero metric
    // cannot divide by zero, then floors. The 1e9 cap keeps the double inside int64 range before
    // the cast. A count below 1 becomes 1, so any room, even a negative one, gives a grid of at
    // least one cell. For example, 800 of room over 9.5-wide cells gives floor(84.2) = 84.
    const auto fit = [](double room, double cell, std::int64_t limit) {
        const double n = std::floor(room / std::max(cell, 1.0));
        return std::clamp<std::int64_t>(n >= 1 ? std::int64_t(std::min(n, 1e9)) : 1, 1, limit);
    };
    return {fit(size.width() - 2 * paddingX, fonts_.cellW, Terminal::kMaxCols),
            fit(size.height() - 2 * paddingY, fonts_.cellH, Terminal::kMaxRows)};
}

void TerminalView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    resizeGrid(QSizeF(event->size()));
}

void TerminalView::resizeGrid(QSizeF size) {
    if (suppressResize_) return;
    const auto [cols, rows] = gridSizeFor(size);
    // A pixel-only change that keeps the same grid ends here, so it neither clears the selection
    // nor tells the shell anything.
    if (cols == terminal_->cols() && rows == terminal_->rows()) return;
    // The totals are read before the resize so that followScrollback can learn, from the
    // difference, how many lines the resize pushed or dropped.
    const Scrollback& scrollback = terminal_->scrollback();
    const std::uint64_t pushedBefore = scrollback.pushedTotal();
    const std::uint64_t droppedBefore = scrollback.droppedTotal();
    terminal_->resize(cols, rows);
    // Lines the re-flow pushed into the history keep the shown text in place.
    followScrollback(pushedBefore, droppedBefore);
    selection_.clear();
    contentChanged();
    // The shell hears the new rows and columns only after the engine already holds them.
    session().setWindowSize(int(rows), int(cols), int(size.width()), int(size.height()));
}

void TerminalView::updateFontSize(double size) {
    settings_.pane.fontSize = size;
    applyFonts(makeTerminalFonts(size, settings_.pane.fontFamily));
}

void TerminalView::applyFonts(TerminalFonts fonts) {
    fonts_ = std::move(fonts);
    painter_.setFonts(fonts_);
    terminal_->setCellPixelSize(std::int64_t(fonts_.cellW), std::int64_t(fonts_.cellH));
    // The scroller reads fonts_, so it is handed its own offset again once the new cell metrics
    // are in place.
    scroller_.setOffset(scroller_.offset());
    // This refits the grid to the current widget size with the new cells. It does nothing while
    // suppressResize_ is set.
    resizeGrid(QSizeF(size()));
    update();
}

void TerminalView::requestGridSize(std::int64_t rows, std::int64_t cols) {
    if (!isVisible() || rows < 1 || cols < 1) return;
    rows = std::min(rows, Terminal::kMaxRows);
    cols = std::min(cols, Terminal::kMaxCols);
    QWidget* win = window();
    // The pane's own size decides the difference, so header, footer and side panels keep theirs.
    const int wantedWidth = int(std::ceil(cellW() * qreal(cols) + 2 * paddingX));
    const int wantedHeight = int(std::ceil(cellH() * qreal(rows) + 2 * paddingY));
    // The window changes by the pane's shortfall. With 8-wide cells and 80 columns, the pane wants
    // 640 plus both paddings. A 1000-wide window around a 700-wide pane then asks for 1000 +
    // wanted − 700.
    int width = win->width() + wantedWidth - this->width();
    int height = win->height() + wantedHeight - this->height();
    if (const QScreen* screen = win->screen()) {
        // The top-left corner stays; the window may grow only as far as the screen's free area.
        const QRect available = screen->availableGeometry();
        const QRect frame = win->geometry();
        // Room runs from the later of the window's and the screen's left edge to the screen's
        // right edge. With a right edge of 1919 and a left edge of 400, the width is held to 1520.
        width =
            std::min(width, std::max(1, available.right() + 1 - std::max(frame.left(), available.left())));
        height =
            std::min(height, std::max(1, available.bottom() + 1 - std::max(frame.top(), available.top())));
    }
    width = std::max({width, win->minimumWidth(), 1});
    height = std::max({height, win->minimumHeight(), 1});
    ProgramResizeGate::request(win, QSize(width, height), host_);
}

// ---- Buffer positions --------------------------------------------------------------------------

GridPos TerminalView::gridPos(QPointF point) const {
    const double cw = std::max(cellW(), 1.0);
    const double ch = std::max(cellH(), 1.0);
    const auto sb = std::int64_t(terminal_->scrollback().size());
    // The cast truncates toward zero, so a point inside the left padding gives column 0. Negative
    // columns are raised to 0 below.
    std::int64_t col =
        std::min<std::int64_t>(std::int64_t((point.x() - paddingX) / cw), terminal_->cols() - 1);
    const std::int64_t r = std::max<std::int64_t>(0, std::int64_t((point.y() - paddingY) / ch));
    // An offset that is not a whole number of rows leaves a partly shown history line at the top.
    // For example, cell height 16 and offset 40 give a remainder of 8, which counts as partial.
    // That line moves the top row up by one.
    const bool partial = scroller_.isScrolledBack() && std::fmod(scroller_.offset(), ch) > 0.001;
    const std::int64_t top = sb - scroller_.scrollbackOffset() - (partial ? 1 : 0);
    const std::int64_t row = std::clamp<std::int64_t>(top + r, 0, sb + terminal_->rows() - 1);
    col = std::max<std::int64_t>(col, 0);
    const std::int64_t gridRow = row - sb;
    // Only live grid rows are mapped from the visual column to the logical one through the bidi
    // order. History rows keep the column as computed.
    if (gridRow >= 0 && gridRow < terminal_->rows()) {
        const auto& order = bidi_.order(*terminal_, gridRow);
        if (order && col < std::int64_t(order->size())) col = (*order)[std::size_t(col)];
    }
    return {row, col};
}

// ---- Text for assistive technology -------------------------------------------------------------

QString TerminalView::accessibilityValue() const {
    // The cache is reset by contentChanged, which runs on each output and each grid resize.
    if (a11yValueCache_) return *a11yValueCache_;
    QStringList lines;
    for (std::int64_t y = 0; y < terminal_->rows(); ++y) {
        QString line;
        for (const Cell& cell : terminal_->gridRow(y)) {
            if (cell.width == 0) continue; // the right half of a wide character
            line += stringOf(*terminal_, cell);
        }
        lines.append(line);
    }
    a11yValueCache_ = joinTrimmedLines(lines);
    return *a11yValueCache_;
}
