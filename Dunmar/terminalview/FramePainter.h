#pragma once

#include "engine/Cell.h"
#include "engine/Colors.h"
#include "terminalview/FrameGeometry.h"
#include "terminalview/GlyphCache.h"
#include "terminalview/TerminalViewHost.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class BidiRows;
class KineticScroll;
class QImage;
class QPainter;
class Terminal;
class TerminalSelection;
struct TerminalFonts;

// What the pane tells its painter about one frame, besides the screen, the scroll and the selection.
struct FrameState {
    qreal width = 0;
    // The cursor style drawn (1-6, odd ones blink), and whether the pane has the keyboard in the
    // active window (the cursor shows only then).
    int cursorStyle = 1;
    bool focused = false;
    // The phase of the blink: the cursor lit, blinking text shown.
    bool cursorOn = true;
    bool blinkingTextOn = true;
    // The suggestion's ghost text: what the typed line must grow by to reach it, and the whole
    // suggestion.
    std::optional<std::pair<QString, QString>> ghost;
    // The matches of a search to mark (may be null), and the index of the current one (-1: none).
    const std::vector<SearchHighlight>* searchMatches = nullptr;
    int currentMatch = -1;
};

// What one frame showed, for the blink's timers and the suggestion's acceptance.
struct FrameShown {
    bool cursorBlinks = false;
    bool blinkingText = false;
    std::optional<QString> suggestion;
};

// Draws one frame of a pane: the rows of cells (backgrounds, glyph runs, decorations) as the pane
// shows them (live, or scrolled into the history), the search highlights, the cursor, the ghost
// text of a suggestion, and either the scroll badge or the images placed on the grid. Only the rows
// the repainted part meets are drawn. Owned by its pane; main thread only.
class FramePainter {
public:
    // All outlive the painter: `terminal` is the screen drawn, `fonts` its faces and cell,
    // `scroller` how far into the history it shows, `selection` what is selected and `bidi` the
    // visual order of the live rows.
    FramePainter(const Terminal& terminal, const TerminalFonts& fonts, const KineticScroll& scroller,
                 const TerminalSelection& selection, const BidiRows& bidi)
        : terminal_(terminal), fonts_(fonts), scroller_(scroller), selection_(selection), bidi_(bidi) {}

    // The pane's fonts changed.
    void setFonts(const TerminalFonts& fonts) { glyphs_.setFonts(fonts); }
    // Draws the part `dirty` of the pane, and says what the frame showed.
    FrameShown paint(QPainter& painter, const QRectF& dirty, const FrameState& state);

private:
    // A rendition as drawn: colours after inverse and hidden, the face, the decorations.
    struct ResolvedAttrs {
        QColor fg;         // glyph colour (dim applied)
        QColor decoration; // overline and strikethrough, and underline without a colour of its own
        QColor underline;
        QColor bg;
        bool defaultBg = true;
        int face = 0; // 0 regular, 1 bold, 2 italic, 3 bold italic
        bool blink = false;
        bool hidden = false;
        std::uint8_t underlineStyle = 0;
        bool overline = false;
        bool strikethrough = false;
        bool hyperlink = false;
    };
    // One cell of a row about to be drawn.
    struct DrawCell {
        qreal x = 0;
        qreal width = 0;
        const ResolvedAttrs* attrs = nullptr;
        char32_t ch = U' ';
        std::u32string_view cluster; // a base and its marks, drawn as one run; empty for a lone ch
        bool hyperlink = false;
        bool selected = false;
        bool underGhost = false; // the ghost text of a suggestion is drawn here instead
    };
    // Where this frame draws the ghost text: grid row and columns [start, end).
    struct GhostSpan {
        std::int64_t row = 0;
        std::int64_t start = 0;
        std::int64_t end = 0;
    };

    const ResolvedAttrs& resolve(const Cell& cell, const ColorContext& colors);
    void paintRow(QPainter& painter, const FrameGeometry& frame, const ColorContext& colors, std::int64_t r,
                  const std::optional<std::pair<std::int64_t, std::int64_t>>& selection);
    void paintDecorations(QPainter& painter, const DrawCell& cell, qreal rowTop) const;
    void paintSearchHighlights(QPainter& painter, const FrameGeometry& frame) const;
    // Draws the cursor; true when its style blinks and it is shown (the blink timer must run).
    bool paintCursor(QPainter& painter);
    void paintScrollBadge(QPainter& painter) const;
    void paintGhostText(QPainter& painter, const QString& ghost);
    void paintImages(QPainter& painter);

    qreal cellW() const;
    qreal cellH() const;

    const Terminal& terminal_;
    const TerminalFonts& fonts_;
    const KineticScroll& scroller_;
    const TerminalSelection& selection_;
    const BidiRows& bidi_;
    // The frame being drawn; null between frames.
    const FrameState* state_ = nullptr;
    GlyphCache glyphs_;
    bool frameShowsBlinkingText_ = false;
    std::optional<GhostSpan> ghostSpan_;
    // Per frame: the colours and faces of every rendition drawn, by the cell's packed rendition.
    // Node-based, so the cells of a row can point into it while more renditions are added.
    std::unordered_map<CellRenditionKey, ResolvedAttrs, CellRenditionKeyHash> attrCache_;
    // Per row: the cells to draw, reused from row to row.
    std::vector<DrawCell> rowCells_;
    // Decoded images wrapped for drawing, by the engine's image they were made from.
    std::vector<std::pair<std::shared_ptr<const void>, std::shared_ptr<QImage>>> imageCache_;
};
