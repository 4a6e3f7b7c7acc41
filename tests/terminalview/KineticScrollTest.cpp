// Scrolling through the history on its own: the offset's limits, a wheel's momentum step by step,
// the snap back to the live screen, and output arriving under a view scrolled back.
#include "terminalview/KineticScroll.h"

#include "engine/Terminal.h"
#include "support/Waits.h"
#include "terminalview/ScrollMath.h"
#include "terminalview/TerminalFonts.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Scroll {
    explicit Scroll(int historyLines) : terminal(20, 5) {
        fonts.cellH = 16;
        for (int i = 0; i < historyLines + 4; ++i) terminal.process("line\r\n");
    }
    double top() const { return fonts.cellH * double(terminal.scrollback().size()); }
    Terminal terminal;
    TerminalFonts fonts;
    int repaints = 0;
    KineticScroll scroll{terminal, fonts, PaneRedraw{[this] { ++repaints; }, {}}};
};

TEST(KineticScroll, TheOffsetStaysWithinTheHistory) {
    Scroll s(30);
    ASSERT_EQ(s.terminal.scrollback().size(), 30u);
    s.scroll.setOffset(-40);
    EXPECT_EQ(s.scroll.offset(), 0);
    EXPECT_FALSE(s.scroll.isScrolledBack());
    s.scroll.setOffset(1e9);
    EXPECT_EQ(s.scroll.offset(), s.top());
    EXPECT_EQ(s.scroll.scrollbackOffset(), 30);
    s.scroll.setOffset(16 * 2.5);
    EXPECT_EQ(s.scroll.scrollbackOffset(), 2);
    EXPECT_TRUE(s.scroll.isScrolledBack());
    // Half a row or less is the live screen.
    s.scroll.setOffset(8);
    EXPECT_FALSE(s.scroll.isScrolledBack());
    EXPECT_GE(s.repaints, 4);
}

TEST(KineticScroll, AWheelNotchMovesOnInDecayingStepsUntilItsMomentumIsSpent) {
    Scroll s(1000);
    s.scroll.wheel(Qt::NoScrollPhase, 1, false);
    const double velocity = scrolling::addWheelVelocity(0, 1, 16);
    EXPECT_EQ(s.scroll.offset(), velocity);
    ASSERT_TRUE(s.scroll.isMomentumActive());
    // Where the steps of the momentum lead, tick by tick.
    double expected = velocity;
    double v = velocity;
    while (const std::optional<scrolling::MomentumStep> step = scrolling::momentumStep(v)) {
        expected += step->move;
        v = step->velocity;
    }
    ASSERT_GT(expected, velocity);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.scroll.isMomentumActive(); }, testsupport::kPatienceMs));
    EXPECT_DOUBLE_EQ(s.scroll.offset(), expected);
    EXPECT_EQ(s.scroll.velocity(), 0);

    // A trackpad gesture stops a running momentum and moves by its own deltas only.
    s.scroll.wheel(Qt::NoScrollPhase, 1, false);
    ASSERT_TRUE(s.scroll.isMomentumActive());
    const double before = s.scroll.offset();
    s.scroll.wheel(Qt::ScrollBegin, 10, true);
    EXPECT_FALSE(s.scroll.isMomentumActive());
    EXPECT_DOUBLE_EQ(s.scroll.offset(), before + 10 * scrolling::kTrackpadGain);
}

TEST(KineticScroll, AGestureEndingNearTheLiveScreenSnapsToIt) {
    Scroll s(30);
    s.scroll.wheel(Qt::ScrollBegin, 4, true);
    ASSERT_GT(s.scroll.offset(), 0);
    ASSERT_LT(s.scroll.offset(), 8);
    s.scroll.wheel(Qt::ScrollEnd, 0, true);
    EXPECT_EQ(s.scroll.offset(), 0);

    s.scroll.wheel(Qt::ScrollBegin, 10, true); // 18 points: more than a row
    s.scroll.wheel(Qt::ScrollEnd, 0, true);
    EXPECT_DOUBLE_EQ(s.scroll.offset(), 10 * scrolling::kTrackpadGain);
}

TEST(KineticScroll, OutputKeepsAViewScrolledBackOnItsLinesAndTakesANearlyLiveOneAlong) {
    Scroll s(30);
    s.scroll.setOffset(16 * 3);
    s.scroll.followOutput(2);
    EXPECT_EQ(s.scroll.offset(), 16 * 5);
    // Never past the top of the history.
    s.scroll.followOutput(1000);
    EXPECT_EQ(s.scroll.offset(), s.top());

    s.scroll.setOffset(5);
    s.scroll.followOutput(1);
    EXPECT_EQ(s.scroll.offset(), 0);

    // Back to live forgets the lines gathered for reports.
    EXPECT_EQ(s.scroll.consumeLines(2), std::nullopt);
    EXPECT_EQ(s.scroll.accumulator(), 2);
    s.scroll.backToLive();
    EXPECT_EQ(s.scroll.accumulator(), 0);
}

} // namespace
