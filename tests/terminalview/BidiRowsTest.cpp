// The visual order of the live rows on its own: worked out for a row with right-to-left letters,
// none for a row that reads as stored, kept until the screen changes.
#include "terminalview/BidiRows.h"

#include "engine/Terminal.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Where a logical column is shown.
std::int64_t shownAt(const std::vector<std::int64_t>& order, std::int64_t col) {
    return std::int64_t(std::find(order.begin(), order.end(), col) - order.begin());
}

TEST(BidiRows, RowsWithRightToLeftTextAreReorderedAndKeptUntilTheScreenChanges) {
    Terminal terminal(10, 3);
    // Hebrew alef, bet, gimel; then a row of Latin letters.
    terminal.process("\xd7\x90\xd7\x91\xd7\x92\r\nabc");
    BidiRows rows;
    const auto& hebrew = rows.order(terminal, 0);
    ASSERT_TRUE(hebrew);
    ASSERT_EQ(hebrew->size(), 10u);
    // Right to left: alef is shown to the right of bet, bet to the right of gimel.
    EXPECT_GT(shownAt(*hebrew, 0), shownAt(*hebrew, 1));
    EXPECT_GT(shownAt(*hebrew, 1), shownAt(*hebrew, 2));
    EXPECT_FALSE(rows.order(terminal, 1));
    EXPECT_FALSE(rows.order(terminal, 2));

    // The row's letters replaced: the order held is the old one until told.
    terminal.process("\x1b[1;1Hxyz");
    EXPECT_TRUE(rows.order(terminal, 0));
    rows.invalidate();
    EXPECT_FALSE(rows.order(terminal, 0));
    // And the other way round.
    EXPECT_FALSE(rows.order(terminal, 1));
    terminal.process("\x1b[2;1H\xd7\x90");
    EXPECT_FALSE(rows.order(terminal, 1));
    rows.invalidate();
    EXPECT_TRUE(rows.order(terminal, 1));
}

TEST(BidiRows, AScreenOfAnotherHeightStartsOver) {
    Terminal terminal(10, 3);
    terminal.process("\xd7\x90");
    BidiRows rows;
    ASSERT_TRUE(rows.order(terminal, 0));
    terminal.resize(10, 6);
    // Every row of the taller screen can be asked for, the new ones too.
    for (std::int64_t r = 0; r < terminal.rows(); ++r) EXPECT_EQ(bool(rows.order(terminal, r)), r == 0) << r;
}

} // namespace
