// Mouse reports on their own: the bytes a program gets for presses, motion and the wheel, in the
// encoding it chose, at cells of the live screen.
#include "terminalview/MouseReporter.h"

#include "engine/Terminal.h"
#include "terminalview/KineticScroll.h"
#include "terminalview/MouseReport.h"
#include "terminalview/TerminalFonts.h"

#include <gtest/gtest.h>

namespace {

struct Reporter {
    Reporter() : terminal(20, 5) {}
    Terminal terminal;
    TerminalFonts fonts;
    KineticScroll scroller{terminal, fonts, {}};
    QByteArray sent;
    MouseReporter reports{terminal, scroller, [this](QByteArrayView bytes) { sent += bytes.toByteArray(); }};
    GridPos at(std::int64_t row, std::int64_t col) const {
        return GridPos{std::int64_t(terminal.scrollback().size()) + row, col};
    }
    QByteArray take() { return std::exchange(sent, {}); }
};

TEST(MouseReporter, PressesAndMotionReportOncePerCellInTheProgramsEncoding) {
    Reporter r;
    r.terminal.process("\x1b[?1002h\x1b[?1006h"); // motion while pressed, SGR
    r.reports.button(mousereport::kLeft, r.at(1, 2), false);
    EXPECT_EQ(r.take(), "\x1b[<0;3;2M");
    // Motion within the pressed cell says nothing; each new cell once.
    r.reports.motion(mousereport::kLeftDrag, r.at(1, 2));
    EXPECT_EQ(r.take(), "");
    r.reports.motion(mousereport::kLeftDrag, r.at(1, 3));
    r.reports.motion(mousereport::kLeftDrag, r.at(1, 3));
    EXPECT_EQ(r.take(), "\x1b[<32;4;2M");
    r.reports.button(mousereport::kLeft, r.at(1, 3), true);
    EXPECT_EQ(r.take(), "\x1b[<0;4;2m");

    // The default encoding: bytes offset by 32, and a release as button 3.
    r.terminal.process("\x1b[?1006l");
    r.reports.button(mousereport::kRight, r.at(0, 0), false);
    EXPECT_EQ(r.take(), QByteArray("\x1b[M") + char(32 + 2) + char(33) + char(33));
}

TEST(MouseReporter, PositionsInTheHistoryReportAsTheLiveScreensEdge) {
    Reporter r;
    for (int i = 0; i < 12; ++i) r.terminal.process("line\r\n");
    ASSERT_GT(r.terminal.scrollback().size(), 0u);
    r.terminal.process("\x1b[?1000h\x1b[?1006h");
    r.reports.button(mousereport::kLeft, GridPos{0, 4}, false);
    EXPECT_EQ(r.take(), "\x1b[<0;5;1M");
    r.reports.button(mousereport::kLeft, r.at(99, 4), true);
    EXPECT_EQ(r.take(), "\x1b[<0;5;5m");
}

TEST(MouseReporter, WheelMovesAddUpToWholeReportsOrCursorKeys) {
    Reporter r;
    r.terminal.process("\x1b[?1000h\x1b[?1006h");
    // A notch is one line; two notches at once two reports.
    r.reports.wheel(r.at(2, 1), 0, 1, false);
    EXPECT_EQ(r.take(), "\x1b[<64;2;3M");
    r.reports.wheel(r.at(2, 1), 0, -2, false);
    EXPECT_EQ(r.take(), "\x1b[<65;2;3M\x1b[<65;2;3M");
    // Trackpad points gather until they make a line.
    r.reports.wheel(r.at(0, 0), 2, 0, true);
    EXPECT_EQ(r.take(), "");
    r.reports.wheel(r.at(0, 0), 2, 0, true);
    EXPECT_EQ(r.take(), "\x1b[<67;1;1M");

    // As keys, in the cursor mode the program chose (a new shell starts with nothing gathered).
    r.scroller.reset();
    r.reports.wheelAsKeys(0, 1, false);
    EXPECT_EQ(r.take(), "\x1b[A");
    r.terminal.process("\x1b[?1h");
    r.reports.wheelAsKeys(-1, -1, false);
    EXPECT_EQ(r.take(), "\x1bOB\x1bOD");
}

} // namespace
