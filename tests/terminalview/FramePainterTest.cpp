// One frame drawn on its own into an image: the cursor only in a pane with the keyboard, blinking
// text in its phase, the search's marks, and what the frame tells the blink and the suggestions.
#include "terminalview/FramePainter.h"

#include "engine/Terminal.h"
#include "platform/QtMessages.h"
#include "terminalview/BidiRows.h"
#include "terminalview/KineticScroll.h"
#include "terminalview/TerminalFonts.h"
#include "terminalview/TerminalSelection.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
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

// Qt's notes of fonts without a script's shaping tables, as they come out of the program's filter:
// kept here instead of failing the test as warnings do. The handler before is back at the end.
class FontNotes {
public:
    FontNotes() {
        {
            QMutexLocker locker(&lock());
            notes().clear();
        }
        outer_ = qInstallMessageHandler(&FontNotes::record);
        qtmessages::installFilter();
    }
    ~FontNotes() { qInstallMessageHandler(outer_); }
    FontNotes(const FontNotes&) = delete;
    FontNotes& operator=(const FontNotes&) = delete;
    static QStringList taken() {
        QMutexLocker locker(&lock());
        return notes();
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("OpenType support missing"))) {
            QMutexLocker locker(&lock());
            notes().append(message);
            return;
        }
        outer_(type, context, message);
    }
    static QMutex& lock() {
        static QMutex mutex;
        return mutex;
    }
    static QStringList& notes() {
        static QStringList list;
        return list;
    }
    static inline QtMessageHandler outer_ = nullptr;
};

// Letters of scripts no font here can shape (Oriya, Gurmukhi, Devanagari, Malayalam, Khmer,
// Tibetan, Myanmar, Telugu) with marks the terminal font lacks: the layout puts them in Qt's
// placeholder font, which has no family at all. Each is drawn in every face, in cells one and two
// columns wide, into an image with the real fonts.
TEST(FramePainter, ClustersInScriptsNoFontShapesAreDrawnInEveryFaceAndWidth) {
    FontNotes notes;
    loadTerminalFonts();
    const TerminalFonts fonts = makeTerminalFonts(12, 0);
    GlyphCache cache;
    cache.setFonts(fonts);
    const char32_t letters[] = {U'\u0B28', U'\u0A15', U'\u0915', U'\u0D15',
                                U'\u1780', U'\u0F40', U'\u1000', U'\u0C15'};
    const char32_t marks[] = {U'\u20D6', U'\u0301', U'\u1AB0', U'\u1DC0', U'\uFE20', U'\u20E3'};
    QImage image(int(4 * fonts.cellW), int(fonts.cellH), QImage::Format_ARGB32_Premultiplied);
    for (int face = 0; face < GlyphCache::kFaces; ++face) {
        for (const int columns : {1, 2}) {
            for (const char32_t letter : letters) {
                for (const char32_t mark : marks) {
                    image.fill(Qt::transparent);
                    const char32_t cluster[] = {letter, mark};
                    {
                        QPainter p(&image);
                        GlyphRunBatch batch(cache);
                        batch.addCluster(p, face, Qt::white, std::u32string_view(cluster, 2),
                                         QRectF(fonts.cellW, 0, columns * fonts.cellW, fonts.cellH),
                                         fonts.ascent);
                        batch.flush(p);
                    }
                    // Drawn in its cell (as boxes where nothing else can), nothing of it before.
                    int inside = 0;
                    int before = 0;
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x)
                            if (qAlpha(image.pixel(x, y)) != 0) ++(x < int(fonts.cellW) ? before : inside);
                    EXPECT_GT(inside, 0) << std::hex << unsigned(letter) << " " << unsigned(mark);
                    EXPECT_EQ(before, 0) << std::hex << unsigned(letter) << " " << unsigned(mark);
                }
            }
        }
    }
}

// However many texts in scripts without a font a pane draws, Qt's note about the fonts that lack
// them reaches the log once per script, not once per font and text.
TEST(FramePainter, NotesOfFontsWithoutAScriptReachTheLogOncePerScript) {
    FontNotes notes;
    Frame f;
    const char32_t letters[] = {U'\u0B28', U'\u0A15', U'\u0915'}; // Oriya, Gurmukhi, Devanagari
    for (const char32_t letter : letters) {
        for (char32_t mark = 0x300; mark < 0x370; ++mark) {
            const char32_t text[] = {letter, mark, U' ', char32_t(letter + 1), mark};
            f.terminal.process(QString::fromUcs4(text, 5).toStdString());
            (void)f.draw(f.state(false));
        }
    }
    const QStringList taken = FontNotes::taken();
    EXPECT_LE(taken.size(), 3) << taken.join(QLatin1Char('\n')).toStdString();
}

} // namespace
