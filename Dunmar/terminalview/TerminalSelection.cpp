// The selection the left button makes while the program does not take the mouse: a press anchors
// it, a drag extends it, a double click selects a word, a triple click the line, and the release
// copies it when the user asked for copy on select. The X11 selection always gets the selected text.
#include "terminalview/TerminalSelection.h"

#include "engine/Terminal.h"
#include "terminalview/ScreenText.h"

#include <algorithm>
#include <span>

namespace {

bool isWordCharacter(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'-' || c == U'.' || c == U'_';
}

// The right half of a wide character belongs to the character on its left; a cell with marks
// counts by its base.
bool isWordCell(const Terminal& terminal, std::span<const Cell> line, std::int64_t i) {
    const Cell& cell = line[std::size_t(i)];
    if (cell.width == 0)
        return i > 0 && line[std::size_t(i - 1)].width == 2 &&
               isWordCharacter(terminal.baseOf(line[std::size_t(i - 1)]));
    return isWordCharacter(terminal.baseOf(cell));
}

} // namespace

// Scans left and right from the position while neighbouring cells are word cells; the right end
// stops at the terminal's last column and at the line's length, whichever comes first. A history
// line longer than the current width therefore never selects past the last column. For example, on
// the line "ab cd", column 4 gives columns 3 to 4.
std::pair<GridPos, GridPos> TerminalSelection::wordBounds(GridPos pos) const {
    const Terminal& terminal = terminal_;
    const std::span<const Cell> line = terminal.bufferLine(pos.row);
    const auto length = std::int64_t(line.size());
    // Off the line, or on a blank or punctuation cell, the position is returned twice.
    if (pos.col < 0 || pos.col >= length || !isWordCell(terminal, line, pos.col)) return {pos, pos};
    std::int64_t start = pos.col;
    while (start > 0 && isWordCell(terminal, line, start - 1)) --start;
    std::int64_t end = pos.col;
    while (end < terminal.cols() - 1 && end + 1 < length && isWordCell(terminal, line, end + 1)) ++end;
    return {GridPos{pos.row, start}, GridPos{pos.row, end}};
}

// A history row is selected across every column of the current width. A screen row is widened over
// the soft-wrapped rows next to it. For example, with 100 history lines and row 100 marked
// wrapped, a press on row 101 selects rows 100 to 101.
std::pair<GridPos, GridPos> TerminalSelection::lineBounds(GridPos pos) const {
    const Terminal& terminal = terminal_;
    const auto held = std::int64_t(terminal.scrollback().size());
    const std::int64_t last = terminal.cols() - 1;
    if (pos.row < held) return {GridPos{pos.row, 0}, GridPos{pos.row, last}};
    // On the screen a row marked as wrapped continues on the next one.
    const auto wrapped = [&terminal, held](std::int64_t row) {
        // lineAttr takes a grid row, so the buffer row is shifted down by the history size.
        return (terminal.lineAttr(row - held) & LineAttr::softWrapped) != 0;
    };
    // Stops at the first screen row, so the widening never reaches into the history.
    std::int64_t first = pos.row;
    while (first > held && wrapped(first - 1)) --first;
    std::int64_t end = pos.row;
    while (end < held + terminal.rows() - 1 && wrapped(end)) ++end;
    return {GridPos{first, 0}, GridPos{end, last}};
}

// Turns the grid row into a buffer row and then into the same linear position that range() uses.
// Cells to the right of the row's last text are left unmarked, so trailing blanks are not
// highlighted.
bool TerminalSelection::isSelected(std::int64_t row, std::int64_t col) const {
    const Terminal& terminal = terminal_;
    const auto range = this->range();
    if (!range) return false;
    const std::int64_t p = (row + std::int64_t(terminal.scrollback().size())) * terminal.cols() + col;
    return p >= range->first && p <= range->second && col <= lastTextCol(row);
}

// A double or triple click selects at once and sets dragging_, so release() still returns the
// text. wordSelect_ makes drag() ignore movement. A plain press only anchors mouseDownPos_ for a
// later drag.
void TerminalSelection::press(const GridPos& pos, int clickCount) {
    clickCount_ = clickCount;
    mouseDownPos_ = pos;
    dragging_ = false;
    wordSelect_ = false;
    if (clickCount == 2 || clickCount == 3) {
        // A double click selects the word, a triple click the line; dragging afterwards changes
        // neither, and the release copies it as any selection.
        const auto [start, end] = clickCount == 2 ? wordBounds(pos) : lineBounds(pos);
        set(start, end);
        dragging_ = true;
        wordSelect_ = true;
        redraw_.requestRepaint();
        return;
    }
    // A plain press clears the selection.
    clear();
}

// The first movement anchors the selection at the press. Later movements keep that anchor and move
// only the end.
void TerminalSelection::drag(const GridPos& pos) {
    if (wordSelect_ || !mouseDownPos_) return;
    if (!dragging_) {
        dragging_ = true;
        set(mouseDownPos_, pos);
    } else {
        set(start_, pos);
    }
    redraw_.requestRepaint();
}

// A click-drag takes the release position as its end. A word or line selection keeps the bounds it
// got at the press. A press released without a drag leaves no selection.
std::optional<QString> TerminalSelection::release(const GridPos& pos) {
    std::optional<QString> selected;
    if (dragging_) {
        if (clickCount_ < 2) set(start_, pos);
        selected = text();
    } else {
        clear();
    }
    mouseDownPos_.reset();
    dragging_ = false;
    wordSelect_ = false;
    redraw_.requestFrame();
    return selected;
}

void TerminalSelection::dragTo(const GridPos& pos) {
    if (start_) set(start_, pos);
}

// An unchanged selection asks for no frame.
void TerminalSelection::set(std::optional<GridPos> start, std::optional<GridPos> end) {
    if (start_ == start && end_ == end) return;
    start_ = start;
    end_ = end;
    redraw_.requestFrame();
}

// Positions are computed with the current width, and the order of the two ends does not matter.
// For example, with 80 columns, start {2,5} and end {1,10} give 165 and 90, returned as (90, 165).
std::optional<std::pair<std::int64_t, std::int64_t>> TerminalSelection::range() const {
    if (!start_ || !end_) return std::nullopt;
    const std::int64_t cols = terminal_.cols();
    const std::int64_t a = start_->row * cols + start_->col;
    const std::int64_t b = end_->row * cols + end_->col;
    return std::make_pair(std::min(a, b), std::max(a, b));
}

std::int64_t TerminalSelection::lastTextCol(std::int64_t row) const {
    const Terminal& terminal = terminal_;
    if (row < 0 || row >= terminal.rows()) return -1;
    const auto cells = terminal.gridRow(row);
    for (std::int64_t c = std::int64_t(cells.size()) - 1; c >= 0; --c)
        if (!screentext::isBlankChar(cells[std::size_t(c)].ch)) return c;
    return -1;
}

// Buffer rows that fall on the screen are handed to lastTextCol. History rows are scanned from the
// smaller of the current width and the stored line's length.
std::int64_t TerminalSelection::lastTextColBuf(std::int64_t bufferRow, std::int64_t scrollbackCount) const {
    const Terminal& terminal = terminal_;
    const std::int64_t gridRow = bufferRow - scrollbackCount;
    if (gridRow >= 0 && gridRow < terminal.rows()) return lastTextCol(gridRow);
    if (bufferRow < 0 || bufferRow >= scrollbackCount ||
        bufferRow >= std::int64_t(terminal.scrollback().size()))
        return -1;
    const auto line = terminal.scrollback().line(std::size_t(bufferRow));
    for (std::int64_t c = std::min<std::int64_t>(terminal.cols(), std::int64_t(line.size())) - 1; c >= 0; --c)
        if (!screentext::isBlankChar(line[std::size_t(c)].ch)) return c;
    return -1;
}

// Walks every linear position in the range and starts a new line at each row change. A selection
// of a single cell (first == second) gives no text.
std::optional<QString> TerminalSelection::text() const {
    const auto range = this->range();
    if (!range || range->first == range->second) return std::nullopt;
    const Terminal& terminal = terminal_;
    const std::int64_t cols = terminal.cols();
    const auto sb = std::int64_t(terminal.scrollback().size());
    // A screen row the program's text wrapped from goes on in the next row: one line, whole.
    const auto wrapsOn = [&](std::int64_t r) {
        // Only screen rows above the last one can continue. History rows never join.
        return r >= sb && r - sb < terminal.rows() - 1 && (terminal.lineAttr(r - sb) & LineAttr::softWrapped);
    };
    QStringList lines;
    QString line;
    std::int64_t currentRow = -1;
    std::int64_t lastCol = -1;
    for (std::int64_t p = range->first; p <= range->second; ++p) {
        const std::int64_t r = p / cols;
        const std::int64_t c = p % cols;
        if (r != currentRow) {
            if (currentRow >= 0 && !wrapsOn(currentRow)) {
                lines.append(line);
                line.clear();
            }
            currentRow = r;
            // A wrapped row keeps all of its columns, so the spaces before the wrap stay in the
            // joined line. Any other row ends at its last text column.
            lastCol = wrapsOn(r) ? cols - 1 : lastTextColBuf(r, sb);
        }
        if (c <= lastCol) {
            const Cell cell = screentext::cellAt(terminal, r, c, sb);
            // Width-0 cells, the right halves of wide characters, add nothing because the left
            // half already gave the character.
            if (cell.width != 0) line += screentext::stringOf(terminal, cell);
        }
    }
    lines.append(line);
    return screentext::joinTrimmedLines(lines);
}

// Without a selection, both ends start at the cursor. Left from column 0 goes to the last column
// of the row above, and right from the last column goes to column 0 of the row below. Rows are
// clamped to the first buffer row and the last screen row. Keys other than the four arrows change
// nothing.
void TerminalSelection::extendByArrow(keys::FunctionalKey arrow) {
    const Terminal& terminal = terminal_;
    const auto sb = std::int64_t(terminal.scrollback().size());
    const std::int64_t cols = terminal.cols();
    const std::int64_t lastRow = sb + terminal.rows() - 1;
    const GridPos cursor{sb + terminal.cursorY(), terminal.cursorX()};
    const GridPos start = start_ ? *start_ : cursor;
    const GridPos end = start_ && end_ ? *end_ : cursor;
    GridPos moved = end;
    switch (arrow) {
    case keys::FunctionalKey::left:
        moved = end.col == 0 ? GridPos{std::max<std::int64_t>(end.row - 1, 0), cols - 1}
                             : GridPos{end.row, end.col - 1};
        break;
    case keys::FunctionalKey::right:
        moved =
            end.col + 1 >= cols ? GridPos{std::min(end.row + 1, lastRow), 0} : GridPos{end.row, end.col + 1};
        break;
    case keys::FunctionalKey::down:
        moved = GridPos{std::min(end.row + 1, lastRow), end.col};
        break;
    case keys::FunctionalKey::up:
        moved = GridPos{std::max<std::int64_t>(end.row - 1, 0), end.col};
        break;
    default:
        return;
    }
    set(start, moved);
    redraw_.requestRepaint();
}

// A selection lying wholly in the dropped lines is cleared. Otherwise each end moves up, and an
// end that falls above row 0 becomes {0,0}. For example, with 3 lines dropped, start row 1 becomes
// {0,0} and end row 10 becomes row 7.
void TerminalSelection::linesDropped(std::int64_t dropped) {
    // Buffer rows count from the oldest kept line, so every row moved up by the dropped lines.
    auto shift = [dropped](std::optional<GridPos>& p) {
        if (!p) return;
        p->row -= dropped;
        if (p->row < 0) *p = GridPos{0, 0};
    };
    if (start_ && end_ && start_->row - dropped < 0 && end_->row - dropped < 0) {
        clear();
    } else {
        shift(start_);
        shift(end_);
    }
}
