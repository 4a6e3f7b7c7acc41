// Erasing, inserting and deleting, the alternate screen and the full reset. Erased and inserted
// cells are blanks in the current background colour (erasedCell()); protected cells survive erases.
#include "engine/Terminal.h"

#include <algorithm>

void Terminal::eraseCellsInRow(std::int64_t row, std::int64_t from, std::int64_t to) {
    if (row < 0 || row >= rows_ || from > to) return;
    from = std::max<std::int64_t>(from, 0);
    to = std::min(to, cols_ - 1);
    grid_.writeBlanks(row, [&] {
        Row& r = rowAt(row);
        splitWideAt(r, from);
        splitWideAt(r, to + 1);
        const Cell erased = erasedCell();
        if (!renditions_.mayHaveProtected()) {
            fillErased(r.data() + from, r.data() + to + 1, erased);
            return;
        }
        for (Cell& cell : std::span(r).subspan(std::size_t(from), std::size_t(to - from + 1))) {
            if (!renditions_.isProtected(cell)) cell = erased;
        }
    });
}

void Terminal::eraseFullRow(std::int64_t row) {
    if (row < 0 || row >= rows_) return;
    eraseCellsInRow(row, 0, cols_ - 1);
}

bool Terminal::gridHasProtected() const {
    if (!renditions_.mayHaveProtected()) return false;
    bool found = false;
    grid_.forEachRow([&](const Row& r) {
        found = found ||
                std::any_of(r.begin(), r.end(), [&](const Cell& c) { return renditions_.isProtected(c); });
    });
    return found;
}

// A row that an erase of the display clears from end to end goes back to single width and height,
// as on DEC terminals: programs clear the screen and expect full-width rows afterwards, and a
// blank row left double width would wrap their text at half the screen. Rows erased only in
// part keep their size.
void Terminal::eraseWholeRowsOfDisplay(std::int64_t from, std::int64_t to) {
    for (std::int64_t r = from; r < to; ++r) {
        eraseFullRow(r);
        grid_.attr(r) &= std::uint8_t(~LineAttr::sizeMask);
    }
}

void Terminal::eraseDisplay(std::int64_t mode) {
    if (cursor_.y < 0 || cursor_.y >= rows_) return;
    const std::int64_t x = cursor_.x;
    const std::int64_t y = cursor_.y;
    switch (mode) {
    case 0:
        eraseCellsInRow(y, x, cols_ - 1);
        // From the start of a row the screen is cleared from there on, and the row starts anew
        // even where it held only blanks that a wrap had carried into it: a shell marks output
        // that ended without a newline with a sign and a row's worth of blanks, which wrap, and
        // clears from the start of the next row before it writes its prompt there.
        if (x == 0) grid_.endWrapIfBlank(y);
        eraseWholeRowsOfDisplay(y + 1, rows_);
        removeImagesErased([&](const ImageCells& c) { return c.top > y || (c.top == y && c.left >= x); });
        break;
    case 1: {
        const std::int64_t last = std::min(x, cols_ - 1);
        eraseWholeRowsOfDisplay(0, y);
        eraseCellsInRow(y, 0, last);
        removeImagesErased(
            [&](const ImageCells& c) { return c.bottom < y || (c.bottom == y && c.right <= last); });
        break;
    }
    case 3:
        scrollback_.clear();
        [[fallthrough]];
    case 2:
        if (!gridHasProtected()) {
            const Cell erased = erasedCell();
            grid_.forEachRow([&](Row& r) { fillErased(r.data(), r.data() + r.size(), erased); });
            // Every row is blank now: none is part of a wrapped line or keeps a size.
            for (std::int64_t r = 0; r < rows_; ++r) {
                grid_.attr(r) &=
                    std::uint8_t(~(LineAttr::sizeMask | LineAttr::softWrapped | LineAttr::reflowedLast));
            }
        } else {
            eraseWholeRowsOfDisplay(0, rows_);
        }
        sixelImages_.clear();
        break;
    default:
        break;
    }
}

void Terminal::eraseLine(std::int64_t mode) {
    if (cursor_.y < 0 || cursor_.y >= rows_) return;
    switch (mode) {
    case 0:
        eraseCellsInRow(cursor_.y, cursor_.x, cols_ - 1);
        removeImagesErasedInRow(cursor_.y, cursor_.x, cols_ - 1);
        break;
    case 1:
        eraseCellsInRow(cursor_.y, 0, std::min(cursor_.x, cols_ - 1));
        removeImagesErasedInRow(cursor_.y, 0, std::min(cursor_.x, cols_ - 1));
        break;
    case 2:
        eraseFullRow(cursor_.y);
        // The row no longer continues on the next one, even where protected cells survive.
        grid_.cutWrapBefore(cursor_.y + 1);
        removeImagesErasedInRow(cursor_.y, 0, cols_ - 1);
        break;
    default:
        break;
    }
}

void Terminal::eraseChars(std::int64_t n) {
    if (cursor_.y < 0 || cursor_.y >= rows_ || n <= 0) return;
    n = std::min(n, cols_ - cursor_.x);
    eraseCellsInRow(cursor_.y, cursor_.x, cursor_.x + n - 1);
    removeImagesErasedInRow(cursor_.y, cursor_.x, cursor_.x + n - 1);
}

// Lines inserted and deleted stay inside the scroll region; a count larger than the rows from the
// cursor to the region's bottom blanks them all, so it is cut to that.
void Terminal::insertLines(std::int64_t n) {
    if (n <= 0 || cursor_.y < scrollTop_ || cursor_.y > scrollBottom_ || scrollBottom_ >= rows_) return;
    const std::int64_t k = std::min(n, scrollBottom_ - cursor_.y + 1);
    grid_.rotate(cursor_.y, scrollBottom_ + 1 - k, scrollBottom_ + 1);
    for (std::int64_t y = cursor_.y; y < cursor_.y + k; ++y) blankRowAt(y);
}

void Terminal::deleteLines(std::int64_t n) {
    if (n <= 0 || cursor_.y < scrollTop_ || cursor_.y > scrollBottom_ || scrollBottom_ >= rows_ ||
        cursor_.y >= rows_) {
        return;
    }
    const std::int64_t k = std::min(n, scrollBottom_ - cursor_.y + 1);
    grid_.rotate(cursor_.y, cursor_.y + k, scrollBottom_ + 1);
    for (std::int64_t y = scrollBottom_ + 1 - k; y <= scrollBottom_; ++y) blankRowAt(y);
}

// Characters move between the cursor and the right margin (the last column without margins);
// cells right of it never move. A count beyond that span blanks it all, so it is cut to it.
void Terminal::insertChars(std::int64_t n) {
    if (n <= 0 || cursor_.y < 0 || cursor_.y >= rows_) return;
    const std::int64_t right = modes_[Mode::leftRightMargins] ? std::min(rightMargin_, cols_ - 1) : cols_ - 1;
    if (cursor_.x < 0 || cursor_.x > right) return;
    const std::int64_t k = std::min(n, right - cursor_.x + 1);
    grid_.writeBlanks(cursor_.y, [&] {
        Row& row = rowAt(cursor_.y);
        splitWideAt(row, cursor_.x);
        splitWideAt(row, right + 1 - k); // the cells from here on are pushed out
        splitWideAt(row, right + 1);
        auto first = row.begin() + cursor_.x;
        auto end = row.begin() + right + 1;
        std::move_backward(first, end - k, end);
        std::fill(first, first + k, erasedCell());
    });
}

void Terminal::deleteChars(std::int64_t n) {
    if (n <= 0 || cursor_.y < 0 || cursor_.y >= rows_) return;
    const std::int64_t right = modes_[Mode::leftRightMargins] ? std::min(rightMargin_, cols_ - 1) : cols_ - 1;
    if (cursor_.x < 0 || cursor_.x > right) return;
    const std::int64_t k = std::min(n, right - cursor_.x + 1);
    grid_.writeBlanks(cursor_.y, [&] {
        Row& row = rowAt(cursor_.y);
        splitWideAt(row, cursor_.x);
        splitWideAt(row, cursor_.x + k); // the cells before here are deleted
        splitWideAt(row, right + 1);
        auto first = row.begin() + cursor_.x;
        auto end = row.begin() + right + 1;
        std::move(first + k, end, first);
        std::fill(end - k, end, erasedCell());
    });
}

void Terminal::enterAltScreen() {
    holdMainScreenImages();
    altGrid_ = std::move(grid_);
    altCursor_ = cursor_;
    altActive_ = true;
    resetGrid();
    cursor_ = CursorState{};
    scrollTop_ = 0;
    scrollBottom_ = rows_ - 1;
}

void Terminal::leaveAltScreen() {
    if (!altActive_) return;
    grid_ = std::move(altGrid_);
    altGrid_.clear();
    altActive_ = false;
    restoreMainScreenImages();
    scrollTop_ = 0;
    scrollBottom_ = rows_ - 1;
}

// What both resets put back: the pen and its link, the scroll region and margins, the cursor
// style and the character sets.
void Terminal::resetPenRegionAndCharsets() {
    setAttrs(TextAttrs());
    setCurrentHyperlink(std::nullopt);
    scrollTop_ = 0;
    scrollBottom_ = rows_ - 1;
    leftMargin_ = 0;
    rightMargin_ = cols_ - 1;
    cursorStyle_ = 0;
    charsetG0IsGraphics_ = false;
    charsetG1IsGraphics_ = false;
    useG1_ = false;
}

void Terminal::fullReset() {
    cursor_ = CursorState{};
    modes_.resetAll();
    resetPenRegionAndCharsets();
    paletteOverrides_.fill(std::nullopt);
    dynamicFG_.reset();
    dynamicBG_.reset();
    dynamicCursor_.reset();
    kittyKbdStack_.clear();
    sixelImages_ = SixelImageStore();
    heldImages_ = SixelImageStore();
    altGrid_.clear();
    altActive_ = false;
    resetGrid();
    resetTabStops();
}
