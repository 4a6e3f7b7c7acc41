// One frame drawn on its own into an image: the cursor only in a pane with the keyboard, blinking
// text in its phase, the search's marks, and what the frame tells the blink and the suggestions.
#include "terminalview/FramePainter.h"

#include "engine/Terminal.h"
#include "terminalview/BidiRows.h"
#include "terminalview/KineticScroll.h"
#include "terminalview/TerminalFonts.h"
#include "terminalview/TerminalSelection.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct Frame {
    Frame() : terminal(20, 4) {
        loadTerminalFonts();
        fonts = makeTerminalFonts(12, 0);
        painter.setFonts(fonts);
    }
    QSize size() const {
        return QSize(int(2 * kPanePaddingX + 20 * fonts.cellW), int(2 * kPanePaddingY + 4 * fonts.cellH));
    }
    // Draws the whole pane; `shown` gets what the frame reports.
    QImage draw(const FrameState& state, FrameShown* shown = nullptr) {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        const FrameShown result = painter.paint(p, QRectF(QPointF(), QSizeF(size())), state);
        if (shown) *shown = result;
        return image;
    }
    FrameState state(bool focused) const {
        FrameState s;
        s.width = size().width();
        s.focused = focused;
        return s;
    }
    // The pixels of one cell differ between two images.
    bool cellDiffers(const QImage& a, const QImage& b, int row, int col) const {
        // Within its edges, which antialiased neighbours may touch.
        const QRect cell = QRectF(kPanePaddingX + col * fonts.cellW, kPanePaddingY + row * fonts.cellH,
                                  fonts.cellW, fonts.cellH)
                               .toAlignedRect()
                               .adjusted(2, 2, -2, -2);
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) return true;
        return false;
    }

    Terminal terminal;
    TerminalFonts fonts;
    KineticScroll scroller{terminal, fonts, {}};
    TerminalSelection selection{terminal, {}};
    BidiRows bidi;
    FramePainter painter{terminal, fonts, scroller, selection, bidi};
};

TEST(FramePainter, TheCursorShowsInAPaneWithTheKeyboardAndBlinksByItsStyle) {
    Frame f;
    f.terminal.process("ab");
    FrameShown shown;
    FrameState steady = f.state(true);
    steady.cursorStyle = 2;
    const QImage lit = f.draw(steady, &shown);
    EXPECT_FALSE(shown.cursorBlinks);
    const QImage away = f.draw(f.state(false), &shown);
    EXPECT_FALSE(shown.cursorBlinks);
    EXPECT_TRUE(f.cellDiffers(lit, away, 0, 2)) << "the cursor stands after the text";
    EXPECT_FALSE(f.cellDiffers(lit, away, 0, 0));

    // A blinking style: the frame says so, and the dark phase draws no cursor.
    FrameState blinking = f.state(true);
    blinking.cursorStyle = 1;
    const QImage on = f.draw(blinking, &shown);
    EXPECT_TRUE(shown.cursorBlinks);
    blinking.cursorOn = false;
    EXPECT_FALSE(f.cellDiffers(f.draw(blinking), away, 0, 2));
    EXPECT_TRUE(f.cellDiffers(on, away, 0, 2));
    // A program that hid the cursor.
    f.terminal.process("\x1b[?25l");
    EXPECT_FALSE(f.cellDiffers(f.draw(steady), away, 0, 2));
}

TEST(FramePainter, BlinkingTextAndSearchMarksAndTheGhostAreDrawnAsTheStateSays) {
    Frame f;
    f.terminal.process("\x1b[5mX\x1b[0m plain");
    FrameShown shown;
    FrameState state = f.state(false);
    const QImage blinkOn = f.draw(state, &shown);
    EXPECT_TRUE(shown.blinkingText);
    EXPECT_EQ(shown.suggestion, std::nullopt);
    state.blinkingTextOn = false;
    const QImage blinkOff = f.draw(state);
    EXPECT_TRUE(f.cellDiffers(blinkOn, blinkOff, 0, 0));
    EXPECT_FALSE(f.cellDiffers(blinkOn, blinkOff, 0, 2)) << "plain text does not blink";

    // A search's match is marked where it stands.
    const std::vector<SearchHighlight> matches{{0, 2, 5}};
    state.searchMatches = &matches;
    state.currentMatch = 0;
    const QImage marked = f.draw(state);
    EXPECT_TRUE(f.cellDiffers(marked, blinkOff, 0, 3));
    EXPECT_FALSE(f.cellDiffers(marked, blinkOff, 2, 3)) << "the glow of the current match stays near it";

    // The ghost of a suggestion is drawn after the cursor and reported as shown.
    FrameState ghost = f.state(false);
    ghost.ghost = std::pair(QStringLiteral("ls"), QStringLiteral("plain ls"));
    const QImage withGhost = f.draw(ghost, &shown);
    EXPECT_EQ(shown.suggestion, QStringLiteral("plain ls"));
    EXPECT_TRUE(f.cellDiffers(withGhost, f.draw(f.state(false)), 0, 7));
}

TEST(FramePainter, AFrameScrolledIntoTheHistoryHasNoCursorAndNoBlinkingText) {
    Frame f;
    for (int i = 0; i < 10; ++i) f.terminal.process("\x1b[5mline\x1b[0m\r\n");
    f.scroller.setOffset(f.fonts.cellH * 3);
    ASSERT_TRUE(f.scroller.isScrolledBack());
    FrameShown shown;
    FrameState state = f.state(true);
    state.cursorStyle = 1;
    f.draw(state, &shown);
    EXPECT_FALSE(shown.cursorBlinks);
    EXPECT_FALSE(shown.blinkingText);
    f.scroller.setOffset(0);
    f.draw(state, &shown);
    EXPECT_TRUE(shown.cursorBlinks);
    EXPECT_TRUE(shown.blinkingText);
}

} // namespace
