#pragma once

#include "engine/Cell.h"
#include "engine/Scrollback.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The visible rows of one screen with their line attributes. Rows live in slots and the screen
// order is a list of slot numbers, so scrolling, inserting and deleting lines move 4-byte indices
// and never a row's cells; the attribute byte belongs to the slot and moves with its row.
class Grid {
public:
    Grid() = default;
    Grid(std::int64_t cols, std::int64_t rows) : slots_(std::size_t(rows), Row(std::size_t(cols), Cell{})) {
        attrs_.assign(slots_.size(), 0);
        resetOrder();
    }
    // Takes rows given in screen order (attrs has one entry per row).
    Grid(std::vector<Row>&& rows, std::vector<std::uint8_t>&& attrs)
        : slots_(std::move(rows)), attrs_(std::move(attrs)) {
        attrs_.resize(slots_.size(), 0);
        resetOrder();
    }

    std::int64_t rowCount() const { return std::int64_t(order_.size()); }
    bool empty() const { return order_.empty(); }
    Row& row(std::int64_t y) { return slots_[order_[std::size_t(y)]]; }
    const Row& row(std::int64_t y) const { return slots_[order_[std::size_t(y)]]; }
    std::uint8_t& attr(std::int64_t y) { return attrs_[order_[std::size_t(y)]]; }
    std::uint8_t attr(std::int64_t y) const { return attrs_[order_[std::size_t(y)]]; }

    // Reorders the screen rows [first, last) so that row `middle` comes first, as std::rotate.
    // Rows that stop being neighbours stop sharing a wrapped line: the lines that cross the edges
    // of the two blocks are cut there first (see cutWrapBefore).
    void rotate(std::int64_t first, std::int64_t middle, std::int64_t last) {
        // Every line feed at the bottom of the screen comes here: one test for the three edges.
        // The bits are or-ed, not the answers: three loads and no branch until the one test.
        const auto wrapsInto = [this](std::int64_t y) -> unsigned {
            return y > 0 ? attrs_[order_[std::size_t(y - 1)]] & LineAttr::softWrapped : 0u;
        };
        if ((wrapsInto(first) | wrapsInto(middle) | wrapsInto(last)) != 0) [[unlikely]] {
            cutWrapBefore(first);
            cutWrapBefore(middle);
            cutWrapBefore(last);
        }
        std::rotate(order_.begin() + first, order_.begin() + middle, order_.begin() + last);
    }

    // Wrapped lines. A row whose soft-wrap bit is set continues its line on the next row: the
    // view's selection copies such rows as one line, and a resize joins them and cuts them again
    // at the new width. A line must therefore only run through rows that still hold its text, in
    // order; what blanks a row or moves rows keeps it so through the calls below.

    // Cuts the line that runs from row y - 1 into row y, if one does. Both parts stay lines that a
    // resize re-flows: row y - 1 becomes the last row of the first, and row y, when it is the last
    // row of the second as well, is marked so, so that narrowing wraps its text instead of cutting
    // it off as it would a row that never wrapped. y may be rowCount(): the last row then no
    // longer continues past the grid.
    void cutWrapBefore(std::int64_t y) {
        if (y <= 0 || y > rowCount()) return;
        cutWrapBetween(attr(y - 1), y < rowCount() ? &attr(y) : nullptr);
    }
    // The same on two attribute bytes, for rows that have left the grid (a resize's own lists).
    static void cutWrapBetween(std::uint8_t& before, std::uint8_t* after) {
        if (!(before & LineAttr::softWrapped)) return;
        before = std::uint8_t((before & ~LineAttr::softWrapped) | LineAttr::reflowedLast);
        if (after && !(*after & LineAttr::softWrapped)) *after |= LineAttr::reflowedLast;
    }

    // The one door of every operation that writes blanks over cells of row y (erases of the line,
    // the display and of characters, deletion and insertion of characters, the shifts at the
    // margins, scrolls inside side margins); `write` does the writing. Rows blanked whole come in
    // through rotate(), whose cuts leave them out of every line. A row that held something and
    // holds nothing afterwards leaves its line (see endWrapIfBlank). A write that takes nothing
    // away changes no line: at the right edge a shell's line editor writes a blank that wraps,
    // goes back and erases it, and writes the rest of the command in that row.
    template <class Write> void writeBlanks(std::int64_t y, Write&& write) {
        const bool heldSomething = inWrappedLine(y) && !holdsNothing(row(y));
        write();
        if (heldSomething) endWrapIfBlank(y);
    }
    // A row that holds nothing (blanks of any background, no protected cell) leaves the line it
    // was in, which ends at the row before and goes on from the row after. Kept in it, a resize
    // would join the rows around it again: a shell's "erase the line" after a long line would glue
    // the next output to that line's text, and a cleared screen would take back its shape.
    void endWrapIfBlank(std::int64_t y) {
        if (!inWrappedLine(y) || !holdsNothing(row(y))) return;
        cutWrapBefore(y);
        cutWrapBefore(y + 1);
        attr(y) &= std::uint8_t(~kWrapBits);
    }
    // Exchanges the storage of screen row y with `other`; the row's attribute byte is kept.
    void swapRow(std::int64_t y, Row& other) { std::swap(row(y), other); }

    // Moves the rows and their attributes out in screen order, leaving the grid empty.
    void release(std::vector<Row>& rows, std::vector<std::uint8_t>& attrs) {
        rows.clear();
        attrs.clear();
        for (std::uint32_t slot : order_) {
            rows.push_back(std::move(slots_[slot]));
            attrs.push_back(attrs_[slot]);
        }
        clear();
    }
    void clear() {
        slots_.clear();
        attrs_.clear();
        order_.clear();
    }

    // Visits every row in storage order, for walks that do not care about the screen order.
    template <class F> void forEachRow(F&& f) {
        for (Row& r : slots_) f(r);
    }
    template <class F> void forEachRow(F&& f) const {
        for (const Row& r : slots_) f(r);
    }

    // Bytes held by the rows and the per-row tables (capacities; allocator overhead excluded).
    std::size_t memoryFootprint() const {
        std::size_t bytes =
            slots_.capacity() * sizeof(Row) + attrs_.capacity() + order_.capacity() * sizeof(std::uint32_t);
        for (const Row& r : slots_) bytes += r.capacity() * sizeof(Cell);
        return bytes;
    }

private:
    static constexpr std::uint8_t kWrapBits = LineAttr::softWrapped | LineAttr::reflowedLast;
    // Most rows are in no wrapped line; the cells are looked at only for those that are.
    bool inWrappedLine(std::int64_t y) const {
        if (y < 0 || y >= rowCount()) return false;
        return (attr(y) & kWrapBits) || (y > 0 && (attr(y - 1) & LineAttr::softWrapped));
    }
    static bool holdsNothing(const Row& r) {
        return std::all_of(r.begin(), r.end(), [](const Cell& c) { return c.isErased(); });
    }
    void resetOrder() {
        order_.resize(slots_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = std::uint32_t(i);
    }

    std::vector<Row> slots_;
    std::vector<std::uint8_t> attrs_;  // per slot
    std::vector<std::uint32_t> order_; // screen row -> slot
};
