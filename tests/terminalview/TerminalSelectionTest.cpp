// The selection on its own, over a terminal fed bytes: the word and line rules, the text a span
// gives, the arrows that move its end, and the history dropping lines under it.
#include "terminalview/TerminalSelection.h"

#include "engine/Terminal.h"

#include <gtest/gtest.h>

namespace {

struct Selection {
    explicit Selection(std::int64_t cols = 20, std::int64_t rows = 4) : terminal(cols, rows) {}
    Terminal terminal;
    int repaints = 0;
    int frames = 0;
    TerminalSelection selection{terminal, PaneRedraw{[this] { ++repaints; }, [this] { ++frames; }}};
    // A buffer position on the live screen.
    GridPos at(std::int64_t row, std::int64_t col) const {
        return GridPos{std::int64_t(terminal.scrollback().size()) + row, col};
    }
};

TEST(TerminalSelection, WordsAreLettersDigitsMarksAndDashDotUnderscore) {
    Selection s(40);
    s.terminal.process("ls my-file_1.txt  x\xc3\xa9y (a)");
    const struct {
        std::int64_t col;
        std::int64_t start;
        std::int64_t end;
    } cases[] = {
        {0, 0, 1},    // "ls"
        {6, 3, 15},   // inside "my-file_1.txt"
        {15, 3, 15},  // its last letter
        {16, 16, 16}, // a blank: itself
        {19, 18, 20}, // "xéy": a letter with an accent
        {22, 22, 22}, // "(": no word
        {23, 23, 23}, // "a" alone between brackets
    };
    for (const auto& c : cases) {
        const auto [start, end] = s.selection.wordBounds(s.at(0, c.col));
        EXPECT_EQ(start, s.at(0, c.start)) << c.col;
        EXPECT_EQ(end, s.at(0, c.end)) << c.col;
    }
}

TEST(TerminalSelection, ALineSpansTheRowsItWrappedOntoAndCopiesAsOne) {
    Selection s(10, 4);
    // 25 characters on a 10-column screen: three rows of one line, then a line of its own.
    s.terminal.process("abcdefghijklmnopqrstuvwxy\r\nnext  ");
    for (const std::int64_t row : {0, 1, 2}) {
        const auto [start, end] = s.selection.lineBounds(s.at(row, 3));
        EXPECT_EQ(start, s.at(0, 0)) << row;
        EXPECT_EQ(end, s.at(2, 9)) << row;
    }
    const auto [start, end] = s.selection.lineBounds(s.at(3, 1));
    EXPECT_EQ(start, s.at(3, 0));
    EXPECT_EQ(end, s.at(3, 9));

    // The wrapped rows copy as one line; the next line's trailing blanks go.
    s.selection.set(s.at(0, 2), s.at(3, 9));
    EXPECT_EQ(s.selection.text(), QStringLiteral("cdefghijklmnopqrstuvwxy\nnext"));
    // Backwards is the same span.
    s.selection.set(s.at(3, 9), s.at(0, 2));
    EXPECT_EQ(s.selection.text(), QStringLiteral("cdefghijklmnopqrstuvwxy\nnext"));
    // One cell is no selection.
    s.selection.set(s.at(0, 2), s.at(0, 2));
    EXPECT_EQ(s.selection.text(), std::nullopt);
}

TEST(TerminalSelection, ClicksSelectWordAndLineAndEachChangeAsksForAFrame) {
    Selection s;
    s.terminal.process("one two three");
    s.selection.press(s.at(0, 5), 2);
    EXPECT_TRUE(s.selection.isWordSelect());
    EXPECT_EQ(s.selection.release(s.at(0, 12)), QStringLiteral("two"));
    EXPECT_GT(s.frames, 0);

    s.selection.press(s.at(0, 1), 3);
    EXPECT_EQ(s.selection.release(s.at(0, 1)), QStringLiteral("one two three"));

    // A plain press clears; a drag selects from the press to the pointer.
    s.selection.press(s.at(0, 4), 1);
    EXPECT_FALSE(s.selection.range());
    s.selection.drag(s.at(0, 6));
    EXPECT_TRUE(s.selection.isDragging());
    EXPECT_EQ(s.selection.release(s.at(0, 9)), QStringLiteral("two th"));
    // A press and release without a drag selects nothing.
    s.selection.press(s.at(0, 4), 1);
    EXPECT_EQ(s.selection.release(s.at(0, 4)), std::nullopt);
    EXPECT_FALSE(s.selection.range());
}

TEST(TerminalSelection, ArrowsMoveTheEndFromTheCursorWithinTheBuffer) {
    Selection s(5, 2);
    s.terminal.process("ab");
    // Starts at the cursor (row 0, column 2).
    s.selection.extendByArrow(keys::FunctionalKey::right);
    EXPECT_EQ(s.selection.start(), s.at(0, 2));
    EXPECT_EQ(s.selection.end(), s.at(0, 3));
    s.selection.extendByArrow(keys::FunctionalKey::right);
    s.selection.extendByArrow(keys::FunctionalKey::right); // past the last column: the next row
    EXPECT_EQ(s.selection.end(), s.at(1, 0));
    s.selection.extendByArrow(keys::FunctionalKey::down); // the last row stays the last
    EXPECT_EQ(s.selection.end(), s.at(1, 0));
    s.selection.extendByArrow(keys::FunctionalKey::left);
    EXPECT_EQ(s.selection.end(), s.at(0, 4));
    s.selection.extendByArrow(keys::FunctionalKey::up);
    s.selection.extendByArrow(keys::FunctionalKey::up);
    EXPECT_EQ(s.selection.end(), (GridPos{0, 4})) << "never above the buffer's first row";
    EXPECT_EQ(s.selection.start(), s.at(0, 2));
}

TEST(TerminalSelection, DroppedHistoryMovesTheSelectionUpOrTakesIt) {
    Selection s;
    s.selection.set(GridPos{5, 1}, GridPos{8, 3});
    s.selection.linesDropped(2);
    EXPECT_EQ(s.selection.start(), (GridPos{3, 1}));
    EXPECT_EQ(s.selection.end(), (GridPos{6, 3}));
    // Its start went: it begins at the top of what is left.
    s.selection.linesDropped(4);
    EXPECT_EQ(s.selection.start(), (GridPos{0, 0}));
    EXPECT_EQ(s.selection.end(), (GridPos{2, 3}));
    // All of it went.
    s.selection.linesDropped(3);
    EXPECT_FALSE(s.selection.start());
    EXPECT_FALSE(s.selection.end());
}

} // namespace
