/*
 * Renders a terminal pane off-screen and checks a rendered frame for ink where the pane's content
 * permits none. PaneFrame owns a Terminal, its fonts and a painter, and draw() paints a FrameState
 * into one image that it reuses. strayInk() works from the same terminal and scroll state. It
 * builds a mask of every pixel that a non-blank cell, the cursor, a sixel image or the scroll
 * badge may cover. It then scans the frame for the first pixel outside that mask that differs from
 * the plain background. The state given to strayInk should be the one the frame was drawn with,
 * and it must hold no ghost text or search matches.
 */
#include "PaneFrame.h"

#include "terminalview/EngineBridge.h"
#include "theme/ThemeColors.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

// Fonts are loaded before makeTerminalFonts picks from them. The painter gets the result, so the
// cells it draws match the cell size that size() uses.
PaneFrame::PaneFrame(std::int64_t cols, std::int64_t rows, double fontSize, qint64 family)
    : terminal(cols, rows) {
    loadTerminalFonts();
    fonts = makeTerminalFonts(fontSize, family);
    painter.setFonts(fonts);
}

// Padding on both sides plus the grid, truncated to whole pixels.
QSize PaneFrame::size() const {
    return QSize(int(2 * kPanePaddingX + qreal(terminal.cols()) * fonts.cellW),
                 int(2 * kPanePaddingY + qreal(terminal.rows()) * fonts.cellH));
}

// Only width and focus are set; every other field keeps its default.
FrameState PaneFrame::state(bool focused) const {
    FrameState s;
    s.width = size().width();
    s.focused = focused;
    return s;
}

QImage PaneFrame::draw(const FrameState& state, FrameShown* shown) {
    // One image drawn into again and again, as a window's backing store is; a frame handed out
    // earlier and still held keeps its pixels (the image is copied before it is drawn into).
    if (image_.size() != size()) image_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    // Clearing to transparent keeps the last frame's pixels from showing through.
    image_.fill(Qt::transparent);
    {
        // The painter is scoped so it finishes before the image is returned.
        QPainter p(&image_);
        const FrameShown result = painter.paint(p, QRectF(QPointF(), QSizeF(size())), state);
        if (shown) *shown = result;
    }
    return image_;
}

namespace {

// The pixels of a frame where ink may fall.
class InkMask {
public:
    // One byte per pixel: 0 where no ink may fall, 1 where it may.
    explicit InkMask(QSize size) : mask_(size, QImage::Format_Grayscale8) { mask_.fill(0); }
    // Every pixel the rectangle touches.
    void allow(const QRectF& area) {
        // Flooring the top-left and ceiling the bottom-right counts partly covered pixels, so x
        // from 2.5 to 4.2 covers pixels 2, 3 and 4. The intersection keeps the memset inside each
        // scanline, and an area wholly off the image leaves the loop empty.
        const int left = int(std::floor(area.left()));
        const int top = int(std::floor(area.top()));
        const QRect pixels =
            QRect(left, top, int(std::ceil(area.right())) - left, int(std::ceil(area.bottom())) - top)
                .intersected(mask_.rect());
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            std::memset(mask_.scanLine(y) + pixels.left(), 1, std::size_t(pixels.width()));
    }
    // There is no bounds check, so x and y must lie inside the mask.
    bool allows(int x, int y) const { return mask_.constScanLine(y)[x] != 0; }

private:
    QImage mask_;
};

// The scroll badge's box, where it is drawn over the top right of a pane scrolled into its history.
QRectF scrollBadge(const PaneFrame& pane, const FrameState& state) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(9);
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const qreal w =
        metrics.horizontalAdvance(QStringLiteral("↑ %1 lines").arg(pane.scroller.scrollbackOffset()));
    // The box is w + 12 wide, ending 8 pixels left of the pane's width and 4 from the top, and is
    // then widened by a pixel on every side.
    return QRectF(state.width - w - 20, 4, w + 12, metrics.height() + 4).adjusted(-1, -1, 1, 1);
}

// The cells of one drawn row that may hold ink.
void allowRow(const PaneFrame& pane, const FrameGeometry& geometry, std::int64_t r, InkMask& mask) {
    const Terminal& terminal = pane.terminal;
    const qreal cellW = pane.fonts.cellW;
    const qreal cellH = geometry.cellH;
    // Rows past the grid are read from the buffer, at normal size and without bidi reordering, as
    // are all rows while scrolled back.
    const bool live = !geometry.scrolledBack && r < terminal.rows();
    const int lineSize = live ? terminal.lineAttr(r) & LineAttr::sizeMask : 0;
    const qreal top = geometry.rowTop(r);
    // Nothing is drawn beyond the grid, but for marks reaching into the padding when no row is cut
    // at its edge; a double-height row is cut at its own edges.
    const qreal margin = geometry.extra == 0 ? kPanePaddingY : 0;
    qreal lowest = kPanePaddingY - margin;
    qreal highest = kPanePaddingY + qreal(terminal.rows()) * cellH + margin;
    // A double-size row is limited to its own row's height.
    if (lineSize >= 2) {
        lowest = std::max(lowest, top);
        highest = std::min(highest, top + cellH);
    }
    const std::span<const Cell> cells = live ? terminal.gridRow(r) : terminal.bufferLine(geometry.first + r);
    const ColorContext colors = terminal.colorContext();
    const std::optional<std::pair<std::int64_t, std::int64_t>> selected = pane.selection.range();
    const std::optional<std::vector<std::int64_t>> none;
    const std::optional<std::vector<std::int64_t>>& order = live ? pane.bidi.order(terminal, r) : none;
    // A double-width line shows half the columns, at least one, so 80 columns give 40.
    const std::int64_t columns =
        lineSize != 0 ? std::max<std::int64_t>(1, terminal.cols() / 2) : terminal.cols();
    // A wide character stands twice in a visual order, drawn from the first of its two columns.
    std::int64_t before = -1;
    for (std::int64_t visual = 0; visual < columns; ++visual) {
        const std::int64_t logical =
            order && visual < std::int64_t(order->size()) ? (*order)[std::size_t(visual)] : visual;
        // Skips a repeated entry and any entry outside the row's cells.
        if (logical == before || logical < 0 || logical >= std::int64_t(cells.size())) continue;
        before = logical;
        const Cell& cell = cells[std::size_t(logical)];
        const TextAttrs attrs = terminal.attrsOf(cell);
        // Inverse and reverse video cancel each other. When exactly one is on, the foreground
        // colour fills the cell.
        const bool swapped = attrs.inverse != terminal.mode(Mode::reverseVideo);
        const ColorRGBA background = swapped ? fgColor(attrs, &colors) : bgColor(attrs, &colors);
        // The cell's index across the whole buffer, the form in which the selection range is
        // compared.
        const std::int64_t linear = (geometry.first + r) * terminal.cols() + logical;
        const bool glyph = cell.ch != U' ' && cell.ch != 0;
        const bool filled = background != terminal.palette().defaultBG ||
                            (selected && linear >= selected->first && linear <= selected->second);
        const bool decorated = attrs.underline != 0 || attrs.overline || attrs.strikethrough ||
                               !terminal.hyperlinkOf(cell).empty();
        // A blank cell with no fill and no decoration adds nothing to the mask.
        if (!glyph && !filled && !decorated) continue;
        const qreal width = cell.width == 2 ? 2 * cellW : cellW;
        const qreal scale = lineSize != 0 ? 2 : 1;
        const qreal left = kPanePaddingX + scale * qreal(visual) * cellW;
        // Glyphs may reach half a cell above and below their row. With cellH 16 and top 32, the
        // area runs from 24 to 56 before the limits above clamp it.
        const qreal reach = glyph ? cellH / 2 : 0;
        const qreal from = std::max(lowest, top - reach);
        const qreal to = std::min(highest, top + cellH + reach);
        if (to > from) mask.allow(QRectF(left, from, scale * width, to - from));
    }
}

} // namespace

std::optional<QPoint> strayInk(const PaneFrame& pane, const FrameState& state, const QImage& frame) {
    // Ghost text and search highlights draw where no cell holds content, so the frame must have
    // neither.
    Q_ASSERT(!state.ghost && (!state.searchMatches || state.searchMatches->empty()));
    const Terminal& terminal = pane.terminal;
    const qreal cellW = pane.fonts.cellW;
    const qreal cellH = pane.fonts.cellH;
    const FrameGeometry geometry = FrameGeometry::of(terminal, pane.scroller, cellH);
    InkMask mask(frame.size());
    // Includes the geometry's extra rows beyond the grid's row count.
    for (std::int64_t r = 0; r < terminal.rows() + geometry.extra; ++r) allowRow(pane, geometry, r, mask);
    // The badge is allowed only when scrolled back. The cursor and sixel images are allowed only
    // on the live screen.
    if (geometry.scrolledBack) {
        mask.allow(scrollBadge(pane, state));
    } else {
        if (state.focused && terminal.mode(Mode::cursorVisible))
            mask.allow(QRectF(kPanePaddingX + qreal(terminal.cursorX()) * cellW,
                              kPanePaddingY + qreal(terminal.cursorY()) * cellH, cellW, cellH));
        for (const SixelImage& placed : terminal.sixelImages()) {
            if (!placed.image || placed.image->width <= 0) continue;
            // The image is scaled down to fit the columns right of its start, never up. For
            // example, 5 columns of 8 pixels and an 80-pixel-wide image give 0.5.
            const qreal k = std::min(cellW * qreal(terminal.cols() - placed.col) / placed.image->width, 1.0);
            mask.allow(QRectF(kPanePaddingX + qreal(placed.col) * cellW,
                              kPanePaddingY + qreal(placed.row) * cellH, k * placed.image->width,
                              k * placed.image->height));
        }
    }

    // The background as the painter lays it under everything, pixel for pixel as stored.
    QImage background(1, 1, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::transparent);
    // Painting the background colour into a 1x1 image of the same format gives the exact stored
    // value, premultiplication included.
    QPainter(&background).fillRect(QRect(0, 0, 1, 1), toQColor(kTerminalBackground));
    const QRgb empty = reinterpret_cast<const QRgb*>(background.constScanLine(0))[0];
    // Converting to the same format lets raw pixel values be compared directly.
    const QImage pixels = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (line[x] != empty && !mask.allows(x, y)) return QPoint(x, y);
    }
    // Every pixel was either allowed or plain background.
    return std::nullopt;
}
