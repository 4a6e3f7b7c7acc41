#pragma once

#include "terminalview/KeyEncoding.h"
#include "terminalview/PaneRedraw.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

class Terminal;

// A position in the whole buffer: row 0 is the oldest scrollback line, scrollback size + r is grid
// row r; col is a logical column.
struct GridPos {
    std::int64_t row = 0;
    std::int64_t col = 0;
    bool operator==(const GridPos&) const = default;
};

// The selection of one pane, in buffer positions, and the gestures that make it while the program
// does not take the mouse: a press anchors it, a drag extends it, a double click selects a word, a
// triple click the line, Shift and an arrow move its end; and the selected text as it is copied.
// Every change asks the pane for a frame. Main thread only.
class TerminalSelection {
public:
    // `terminal` holds the text selected; `redraw` is how the pane shows each change.
    TerminalSelection(const Terminal& terminal, PaneRedraw redraw)
        : terminal_(terminal), redraw_(std::move(redraw)) {}

    const std::optional<GridPos>& start() const { return start_; }
    const std::optional<GridPos>& end() const { return end_; }
    void set(std::optional<GridPos> start, std::optional<GridPos> end);
    void clear() { set(std::nullopt, std::nullopt); }
    // The selection as linear positions (row x cols + col), smaller first; none without one.
    std::optional<std::pair<std::int64_t, std::int64_t>> range() const;
    // The selected text, trailing white space of each line removed; none when nothing is selected.
    std::optional<QString> text() const;
    // Whether a cell of the live grid (row = grid row) is selected and holds text up to it.
    bool isSelected(std::int64_t row, std::int64_t col) const;
    // The last column of a grid row holding neither a blank nor U+0000; -1 for none or no such row.
    std::int64_t lastTextCol(std::int64_t row) const;
    std::int64_t lastTextColBuf(std::int64_t bufferRow, std::int64_t scrollbackCount) const;
    // The word around a buffer position, on its row: letters, marks, digits and "-._". A position
    // that is not on a word gives itself twice.
    std::pair<GridPos, GridPos> wordBounds(GridPos pos) const;
    // The line around a buffer position: on the screen the whole line the program wrote, across
    // the rows it wrapped onto; in the history its row.
    std::pair<GridPos, GridPos> lineBounds(GridPos pos) const;

    // ---- Gestures ----------------------------------------------------------------------------------
    // A mouse drag-selection is in progress; the wheel then moves the selection's end.
    bool isDragging() const { return dragging_; }
    void setDragging(bool dragging) { dragging_ = dragging; }
    // The press that began the gesture in progress, and whether it is a double-click's word
    // selection.
    const std::optional<GridPos>& mouseDownPos() const { return mouseDownPos_; }
    bool isWordSelect() const { return wordSelect_; }
    void press(const GridPos& pos, int clickCount);
    void drag(const GridPos& pos);
    // Ends the gesture; the text selected by it, for the X11 selection and copy on select.
    std::optional<QString> release(const GridPos& pos);
    // Moves the selection's end to `pos` while the anchor stays (the wheel during a drag).
    void dragTo(const GridPos& pos);
    // Shift plus an arrow: moves the selection's end by one cell (starting at the cursor).
    void extendByArrow(keys::FunctionalKey arrow);
    // The history dropped `dropped` lines at its top: the selection moves up with the text, or
    // goes when all of it went.
    void linesDropped(std::int64_t dropped);

private:
    const Terminal& terminal_;
    PaneRedraw redraw_;
    std::optional<GridPos> start_;
    std::optional<GridPos> end_;
    std::optional<GridPos> mouseDownPos_;
    bool dragging_ = false;
    bool wordSelect_ = false;
    int clickCount_ = 0;
};
