// Drawing one pane: background, rows of cells (backgrounds, glyph runs, decorations), search
// highlights, cursor, and either the scroll badge or the images placed on the grid.
#include "terminalview/FramePainter.h"

#include "terminalview/BidiRows.h"
#include "terminalview/BoxDrawing.h"
#include "terminalview/EngineBridge.h"
#include "terminalview/KineticScroll.h"
#include "terminalview/TerminalFonts.h"
#include "terminalview/TerminalSelection.h"
#include "theme/ThemeColors.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <span>

namespace {

constexpr qreal paddingX = kPanePaddingX;
constexpr qreal paddingY = kPanePaddingY;

// Cells of one colour next to each other get one fill.
class FillBatch {
public:
    void add(QPainter& painter, const QRectF& rect, const QColor& color) {
        if (open_ && color == color_ && std::abs(rect_.right() - rect.left()) < 0.01) {
            rect_.setRight(rect.right());
            return;
        }
        flush(painter);
        rect_ = rect;
        color_ = color;
        open_ = true;
    }
    void flush(QPainter& painter) {
        if (open_) painter.fillRect(rect_, color_);
        open_ = false;
    }

private:
    QRectF rect_;
    QColor color_;
    bool open_ = false;
};

// A horizontal line of dashes, `on` pixels drawn and `off` skipped, starting at x.
void dashedLine(QPainter& painter, qreal x, qreal width, qreal y, qreal on, qreal off, const QColor& color) {
    for (qreal at = x; at < x + width; at += on + off)
        painter.fillRect(QRectF(at, y, std::min(on, x + width - at), 1), color);
}

QFont badgeFont() {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(9);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

qreal FramePainter::cellW() const {
    return fonts_.cellW;
}

qreal FramePainter::cellH() const {
    return fonts_.cellH;
}

// Sets `state_` for the length of one frame and clears it again at the end, so the helpers below
// may read it only from inside this call. `attrCache_` is emptied first, which means every
// `DrawCell::attrs` pointer is valid for this frame only. The drawing order sets what covers what:
// background, rows, search highlights, cursor, ghost text, then the badge or the images.
FrameShown FramePainter::paint(QPainter& painter, const QRectF& dirty, const FrameState& state) {
    state_ = &state;
    const Terminal& terminal = terminal_;
    attrCache_.clear();
    // Only the part being repainted (see CursorBlink).
    painter.fillRect(dirty, toQColor(kTerminalBackground));
    const FrameGeometry frame = FrameGeometry::of(terminal, scroller_, cellH());
    const ColorContext colors = terminal.colorContext();
    const auto selection = selection_.range();
    const std::optional<std::pair<QString, QString>>& ghost = state.ghost;
    // The span covers the cursor's row from the cursor column for as many columns as the ghost
    // text has UCS-4 scalars. For example, a cursor at column 5 with ghost "abc" gives [5, 8).
    ghostSpan_.reset();
    if (ghost)
        ghostSpan_ = GhostSpan{terminal.cursorY(), terminal.cursorX(),
                               terminal.cursorX() + std::int64_t(ghost->first.toUcs4().size())};

    // Only the rows the repainted part meets, and one more on each side for glyphs that reach
    // past their cell: the cursor's blink repaints two cells, not the whole screen. What a
    // partial frame does not draw keeps its blinking text blinking.
    const qreal cellH = fonts_.cellH;
    // The previous frame's flag is kept so that rows skipped in this partial frame can still count
    // as showing blinking text.
    const bool blinkingBefore = frameShowsBlinkingText_;
    bool everyRow = true;
    frameShowsBlinkingText_ = false;
    painter.save();
    // A row partly scrolled out is cut at the grid's edge. Without one, the marks stacked over a
    // letter in the first row (or under one in the last) may reach into the padding.
    const qreal margin = frame.extra == 0 ? paddingY : 0;
    painter.setClipRect(
        QRectF(0, paddingY - margin, state_->width, qreal(terminal.rows()) * cellH + 2 * margin));
    for (std::int64_t r = 0; r < terminal.rows() + frame.extra; ++r) {
        const qreal top = frame.rowTop(r);
        // A row is drawn when its top lies within two cell heights above the dirty rect or one
        // below it. For example, with cellH 20 and dirty 100..120, rows whose top is in 60..140
        // are painted.
        if (top + 2 * cellH < dirty.top() || top - cellH > dirty.bottom()) {
            everyRow = false;
            continue;
        }
        paintRow(painter, frame, colors, r, selection);
    }
    painter.restore();
    // A skipped row was not examined, so if the last full paint saw blinking text, the flag stays
    // set.
    if (!everyRow) frameShowsBlinkingText_ = frameShowsBlinkingText_ || blinkingBefore;

    paintSearchHighlights(painter, frame);
    // The short-circuit means `paintCursor` is never called while scrolled back, and
    // `cursorBlinks` is false then.
    const bool cursorBlinks = !frame.scrolledBack && paintCursor(painter);
    if (ghost) paintGhostText(painter, ghost->first);
    if (frame.scrolledBack)
        paintScrollBadge(painter);
    else
        paintImages(painter);
    state_ = nullptr;
    return FrameShown{cursorBlinks, frameShowsBlinkingText_ && !frame.scrolledBack,
                      ghost ? std::optional<QString>(ghost->second) : std::nullopt};
}

// Renditions are computed once per frame and cached by the cell's packed rendition key. The
// returned reference stays valid while later renditions are inserted, because unordered_map does
// not move its nodes.
const FramePainter::ResolvedAttrs& FramePainter::resolve(const Cell& cell, const ColorContext& colors) {
    const Terminal& terminal = terminal_;
    const CellRenditionKey key = renditionKey(cell);
    const auto found = attrCache_.find(key);
    if (found != attrCache_.end()) return found->second;
    const TextAttrs a = terminal.attrsOf(cell);
    ColorRGBA fg = fgColor(a, &colors);
    ColorRGBA bg = bgColor(a, &colors);
    // Foreground and background swap only when exactly one of the cell's inverse flag and the
    // screen's reverse-video mode is on. When both are on, they cancel out.
    if (a.inverse != terminal.mode(Mode::reverseVideo)) std::swap(fg, bg);
    if (a.hidden) fg = bg;

    ResolvedAttrs r;
    r.bg = toQColor(bg);
    const Palette& palette = terminal.palette();
    // This is compared after the swap, so an inverse cell whose background became the default
    // foreground is filled, not left to the pane.
    r.defaultBg = bg == palette.defaultBG;
    r.decoration = toQColor(fg);
    r.fg = r.decoration;
    // Dim halves only the glyph's alpha. `decoration` was copied before this, so underlines and
    // strikes stay at full strength.
    if (a.dim) r.fg.setAlphaF(r.fg.alphaF() * 0.5f);
    // The underline colour is chosen in order: an explicit RGB value, then a palette index that is
    // in range, then the decoration colour. A negative or out-of-range index falls through to the
    // last.
    if (a.ulRGB)
        r.underline = toQColor(*a.ulRGB);
    else if (a.ulColor >= 0 && std::size_t(a.ulColor) < palette.colors.size())
        r.underline = toQColor(palette.colors[std::size_t(a.ulColor)]);
    else
        r.underline = r.decoration;
    // Painting a hidden glyph in its background colour would still show it wherever that colour is
    // not what lies behind the cell (the default background is left to the translucent pane).
    r.hidden = a.hidden;
    // The face is a two-bit index: bold adds 1, italic adds 2, so bold italic is 3.
    r.face = (a.bold ? 1 : 0) + (a.italic ? 2 : 0);
    r.blink = a.blink != 0;
    r.underlineStyle = a.underline;
    r.overline = a.overline;
    r.strikethrough = a.strikethrough;
    r.hyperlink = !terminal.hyperlinkOf(cell).empty();
    return attrCache_.emplace(key, r).first->second;
}

void FramePainter::paintRow(QPainter& painter, const FrameGeometry& frame, const ColorContext& colors,
                            std::int64_t r,
                            const std::optional<std::pair<std::int64_t, std::int64_t>>& selection) {
    const Terminal& terminal = terminal_;
    const std::int64_t rows = terminal.rows();
    const std::int64_t cols = terminal.cols();
    const bool liveRow = !frame.scrolledBack && r < rows;
    const std::uint8_t lineSize = liveRow ? (terminal.lineAttr(r) & LineAttr::sizeMask) : 0;
    // A double-width or double-height line shows half the columns, at least one. For example, 81
    // columns gives 40.
    const std::int64_t shownCols = lineSize != 0 ? std::max<std::int64_t>(1, cols / 2) : cols;
    const qreal rowTop = frame.rowTop(r);
    const std::int64_t bufferIndex = frame.first + r;

    // The cells of this row: a grid row while live, else whatever buffer line lies here.
    const std::span<const Cell> cells = liveRow ? terminal.gridRow(r) : terminal.bufferLine(bufferIndex);
    static const std::optional<std::vector<std::int64_t>> noOrder;
    // Bidi reordering applies only to live grid rows. History lines are drawn in logical order.
    const std::optional<std::vector<std::int64_t>>& order = liveRow ? bidi_.order(terminal, r) : noOrder;
    // Cells past the last text column of a line are never marked selected. The value is -1 when
    // there is no selection, which also makes the check at the selection step always fail.
    const std::int64_t lastText =
        selection ? selection_.lastTextColBuf(bufferIndex, frame.scrollbackCount) : -1;

    rowCells_.clear();
    std::int64_t previousLogical = -1;
    for (std::int64_t c = 0; c < shownCols; ++c) {
        // A visual column beyond the order's length falls back to its own index.
        const std::int64_t logical = order && c < std::int64_t(order->size()) ? (*order)[std::size_t(c)] : c;
        // A wide character stands twice in a visual order, once per column it covers.
        if (order && logical == previousLogical) continue;
        previousLogical = logical;
        const Cell cell =
            logical >= 0 && logical < std::int64_t(cells.size()) ? cells[std::size_t(logical)] : Cell{};
        // Cells of width zero draw nothing of their own and take no `DrawCell`.
        if (cell.width == 0) continue;
        DrawCell d;
        d.x = paddingX + qreal(c) * cellW();
        d.width = cell.width == 2 ? 2 * cellW() : cellW();
        d.attrs = &resolve(cell, colors);
        d.ch = cell.ch;
        if (isClusterCode(cell.ch)) {
            char32_t one = 0;
            d.cluster = terminal.textOf(cell, one);
        }
        d.hyperlink = d.attrs->hyperlink;
        // Glyphs in the ghost span are skipped so the ghost text drawn later does not overlap the
        // typed text.
        d.underGhost = liveRow && ghostSpan_ && r == ghostSpan_->row && logical >= ghostSpan_->start &&
                       logical < ghostSpan_->end;
        if (selection && logical <= lastText) {
            const std::int64_t linear = bufferIndex * cols + logical;
            d.selected = linear >= selection->first && linear <= selection->second;
        }
        if (d.attrs->blink) frameShowsBlinkingText_ = true;
        rowCells_.push_back(d);
    }

    painter.save();
    // Width is doubled about `paddingX`, so column 0 stays at the padding and column c lands at
    // 2c.
    if (lineSize == 1) {
        painter.translate(paddingX, 0);
        painter.scale(2, 1);
        painter.translate(-paddingX, 0);
    } else if (lineSize == 2 || lineSize == 3) {
        painter.setClipRect(QRectF(0, rowTop, state_->width, cellH()), Qt::IntersectClip);
        // Double height scales about the row's top for the upper half, and about its bottom for
        // the lower half. For example, the lower half's row top maps to rowTop − cellH, so the
        // clipped row shows only the bottom half of the doubled text.
        const qreal ty = lineSize == 2 ? rowTop : rowTop + cellH();
        painter.translate(paddingX, ty);
        painter.scale(2, 2);
        painter.translate(-paddingX, -ty);
    }

    // Selection wins over a cell's own background. Cells with the default background get no fill
    // and leave the pane's background showing.
    FillBatch fills;
    const QColor selectionColor = toQColor(kSelectionColor);
    for (const DrawCell& d : rowCells_) {
        const QRectF box(d.x, rowTop, d.width, cellH());
        if (d.selected)
            fills.add(painter, box, selectionColor);
        else if (!d.attrs->defaultBg)
            fills.add(painter, box, d.attrs->bg);
    }
    // Without this flush, the last run of equal colour would never be painted.
    fills.flush(painter);

    GlyphRunBatch glyphs(glyphs_);
    const qreal baseline = rowTop + fonts_.ascent;
    for (const DrawCell& d : rowCells_) {
        // Null and space cells carry no ink. Hidden cells, blink cells in the off phase, and cells
        // under the ghost text draw no glyph, but still get their background and decorations.
        if (d.ch == 0 || d.ch == U' ') continue;
        if (d.attrs->hidden || (d.attrs->blink && !state_->blinkingTextOn) || d.underGhost) continue;
        if (!d.cluster.empty()) {
            glyphs.addCluster(painter, d.attrs->face, d.attrs->fg, d.cluster,
                              QRectF(d.x, rowTop, d.width, cellH()), baseline);
        } else if (boxdrawing::covers(d.ch)) {
            boxdrawing::draw(painter, d.ch, QRectF(d.x, rowTop, d.width, cellH()), d.attrs->fg);
        } else {
            // A cell is treated as wide when its width exceeds 1.5 cells, which is what lets
            // `GlyphRunBatch::add` try the emoji face.
            glyphs.add(painter, d.attrs->face, d.attrs->fg, d.ch, QPointF(d.x, baseline),
                       d.width > cellW() * 1.5);
        }
    }
    // Glyphs are flushed before decorations so that underlines and strikes are painted over the
    // text.
    glyphs.flush(painter);

    for (const DrawCell& d : rowCells_) paintDecorations(painter, d, rowTop);
    // This restore drops the row's scale and clip before the next row or the overlays.
    painter.restore();
}

// The underline sits on the whole pixel two above the row's bottom. For example, rowTop 40 and
// cellH 18.5 give floor(56.5) = 56. A hyperlink's 2-on-2-off dashes replace any underline style
// the cell has.
void FramePainter::paintDecorations(QPainter& painter, const DrawCell& cell, qreal rowTop) const {
    const ResolvedAttrs& a = *cell.attrs;
    const qreal x = cell.x;
    const qreal w = cell.width;
    if (a.underlineStyle != 0 || cell.hyperlink) {
        const qreal ulY = std::floor(rowTop + cellH() - 2);
        if (cell.hyperlink) {
            dashedLine(painter, x, w, ulY, 2, 2, toQColor(kHyperlinkColor));
        } else {
            const QColor& color = a.underline;
            switch (a.underlineStyle) {
            // The second line is two pixels above the first, leaving one blank pixel between them.
            case 2: // double
                painter.fillRect(QRectF(x, ulY, w, 1), color);
                painter.fillRect(QRectF(x, ulY - 2, w, 1), color);
                break;
            // Two cubic halves rise 2 px and then fall 2 px about the middle line, making one full
            // wave across the cell's width.
            case 3: { // curly: one wave per cell
                const qreal y = ulY + 0.5;
                QPainterPath wave(QPointF(x, y));
                wave.cubicTo(QPointF(x + w / 4, y - 2), QPointF(x + w / 4, y - 2), QPointF(x + w / 2, y));
                wave.cubicTo(QPointF(x + 3 * w / 4, y + 2), QPointF(x + 3 * w / 4, y + 2), QPointF(x + w, y));
                painter.save();
                // The smoothed stroke's ends and its trough touch the pixels beyond the cell.
                painter.setClipRect(QRectF(x, rowTop, w, cellH()), Qt::IntersectClip);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(color, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(wave);
                painter.restore();
                break;
            }
            case 4: // dotted
                dashedLine(painter, x, w, ulY, 1, 2, color);
                break;
            case 5: // dashed
                dashedLine(painter, x, w, ulY, 4, 2, color);
                break;
            default: // single, and any style this terminal does not know
                painter.fillRect(QRectF(x, ulY, w, 1), color);
                break;
            }
        }
    }
    // The overline is one pixel below the row's top, and the strikethrough is at half the cell
    // height, both floored to whole pixels.
    if (a.overline) painter.fillRect(QRectF(x, std::floor(rowTop + 1), w, 1), a.decoration);
    if (a.strikethrough) painter.fillRect(QRectF(x, std::floor(rowTop + cellH() * 0.5), w, 1), a.decoration);
}

void FramePainter::paintSearchHighlights(QPainter& painter, const FrameGeometry& frame) const {
    if (!state_->searchMatches) return;
    const std::vector<SearchHighlight>& matches = *state_->searchMatches;
    if (matches.empty()) return;
    const int current = state_->currentMatch;
    // History rows have negative indexes. When scrolled back by `offset`, row −offset is the top
    // screen row.
    const std::int64_t offset = frame.scrolledBack ? scroller_.scrollbackOffset() : 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A search may find millions of matches: they come ordered by row, so only the run of rows on
    // screen is visited.
    const auto firstShown =
        std::lower_bound(matches.begin(), matches.end(), -offset,
                         [](const SearchHighlight& m, std::int64_t row) { return m.row < row; });
    for (auto it = firstShown; it != matches.end(); ++it) {
        const std::size_t i = std::size_t(it - matches.begin());
        const SearchHighlight& m = *it;
        std::int64_t screenRow;
        // For example, a history match at row −10 with offset 10 lands on screen row 0.
        if (m.row < 0) {
            screenRow = m.row + offset;
        } else {
            if (frame.scrolledBack) break; // a grid row is not on screen while history is
            screenRow = m.row;
        }
        // Matches are ordered by row, so the first one below the last drawn row ends the loop.
        if (screenRow >= terminal_.rows() + frame.extra) break;
        // `frac` shifts the boxes with a partly scrolled frame. The box is inset one pixel at top
        // and bottom.
        const QRectF box(paddingX + qreal(m.col) * cellW(),
                         frame.frac + cellH() * qreal(screenRow) + paddingY + 1, qreal(m.len) * cellW(),
                         cellH() - 2);
        if (int(i) == current) {
            // A soft orange glow, then the match itself.
            for (int ring = 3; ring >= 1; --ring) {
                const qreal grow = ring * 2.5;
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor::fromRgbF(1.0f, 0.6f, 0.0f, 0.7f / float(ring * 3)));
                painter.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), 3 + grow, 3 + grow);
            }
            painter.setBrush(QColor::fromRgbF(1.0f, 0.65f, 0.0f, 0.55f));
            painter.setPen(QPen(QColor::fromRgbF(1.0f, 0.8f, 0.3f, 0.9f), 1.5));
            painter.drawRoundedRect(box, 3, 3);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0.9f, 0.75f, 0.2f, 0.22f));
            painter.drawRoundedRect(box, 3, 3);
            // Other matches also get a one-pixel stripe, three pixels above the box's top plus a
            // cell height.
            painter.fillRect(QRectF(box.left() + 1, std::floor(box.top() + cellH() - 3), box.width() - 2, 1),
                             QColor::fromRgbF(1.0f, 0.8f, 0.0f, 0.4f));
        }
    }
    painter.restore();
}

bool FramePainter::paintCursor(QPainter& painter) {
    const Terminal& terminal = terminal_;
    const int style = state_->cursorStyle;
    // Odd styles blink. The result is reported even in the off phase, so the blink timer keeps
    // running while the cursor is dark.
    const bool blinks = style == 1 || style == 3 || style == 5;
    if (!state_->focused || !terminal.mode(Mode::cursorVisible)) return false;
    if (!blinks || state_->cursorOn) {
        const qreal x = paddingX + qreal(terminal.cursorX()) * cellW();
        const qreal y = paddingY + qreal(terminal.cursorY()) * cellH();
        const QColor cursorColor = toQColor(kCursorColor);
        // Styles 5 and 6 draw a 2 px bar, 3 and 4 a 2 px underline, and every other style a
        // translucent block.
        if (style == 5 || style == 6)
            painter.fillRect(QRectF(x, y, 2, cellH()), cursorColor);
        else if (style == 3 || style == 4)
            painter.fillRect(QRectF(x, y + cellH() - 2, cellW(), 2), cursorColor);
        else
            painter.fillRect(QRectF(x, y, cellW(), cellH()), QColor::fromRgbF(0.4f, 0.7f, 1.0f, 0.35f));
    }
    return blinks;
}

void FramePainter::paintGhostText(QPainter& painter, const QString& ghost) {
    const Terminal& terminal = terminal_;
    QColor color = toQColor(terminal.palette().defaultFG);
    color.setAlphaF(0.35f);
    GlyphRunBatch glyphs(glyphs_);
    // Ghost text uses the regular face at 35% of the default foreground. Each UCS-4 scalar takes
    // one column, and a space leaves its column blank but still advances.
    const qreal baseline = paddingY + qreal(terminal.cursorY()) * cellH() + fonts_.ascent;
    std::int64_t col = terminal.cursorX();
    for (const char32_t ch : ghost.toUcs4()) {
        if (ch != U' ') glyphs.add(painter, 0, color, ch, QPointF(paddingX + qreal(col) * cellW(), baseline));
        ++col;
    }
    glyphs.flush(painter);
}

void FramePainter::paintScrollBadge(QPainter& painter) const {
    // The badge font is built once, on the first call, and reused after that.
    static const QFont font = badgeFont();
    const QString text = QStringLiteral("↑ %1 lines").arg(scroller_.scrollbackOffset());
    const QFontMetricsF metrics(font);
    const qreal w = metrics.horizontalAdvance(text);
    const qreal h = metrics.height();
    // The badge sits 8 px from the right edge and 4 px from the top, with 6 px of inner space on
    // each side of the text.
    const QRectF box(state_->width - (w + 12) - 8, 4, w + 12, h + 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.85f));
    painter.drawRoundedRect(box, 4, 4);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.7f));
    painter.drawText(QPointF(box.left() + 6, 6 + metrics.ascent()), text);
    painter.restore();
}

void FramePainter::paintImages(QPainter& painter) {
    const Terminal& terminal = terminal_;
    // Keep the wrapped images of what is still placed; the rest are released.
    decltype(imageCache_) kept;
    for (const SixelImage& placed : terminal.sixelImages()) {
        if (!placed.image) continue;
        const RgbaImage& source = *placed.image;
        // An image is skipped unless it has positive dimensions and at least width × height × 4
        // bytes of pixels to wrap.
        if (source.width <= 0 || source.height <= 0 ||
            source.pixels.size() < std::size_t(source.width) * std::size_t(source.height) * 4)
            continue;
        std::shared_ptr<QImage> image;
        // The lookup matches on the engine image's pointer identity, with a linear scan.
        for (auto& entry : imageCache_)
            if (entry.first.get() == placed.image.get()) image = entry.second;
        if (!image) {
            // The wrapping QImage only borrows the engine's buffer. `convertToFormat` returns a
            // separate image, which is what the cache keeps.
            const QImage wrapped(source.pixels.data(), source.width, source.height, source.width * 4,
                                 QImage::Format_RGBA8888_Premultiplied);
            image = std::make_shared<QImage>(wrapped.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        kept.emplace_back(placed.image, image);
        // The image is scaled down, never up, to fit between its column and the right edge. For
        // example, 80 columns at 10 px with the image at column 70 gives room 100, so a 200 px
        // image has k 0.5. A column at or past the last gives k ≤ 0 and is not drawn, though it
        // stays cached.
        const qreal room = cellW() * qreal(terminal.cols() - placed.col);
        const qreal k = std::min(room / qreal(source.width), 1.0);
        if (k <= 0) continue;
        const QRectF target(paddingX + qreal(placed.col) * cellW(), paddingY + qreal(placed.row) * cellH(),
                            k * source.width, k * source.height);
        painter.save();
        // Smooth filtering is used only when the image is shrunk.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, k < 1.0);
        painter.drawImage(target, *image);
        painter.restore();
    }
    imageCache_ = std::move(kept);
}
