// One frame drawn on its own into an image: the cursor only in a pane with the keyboard, blinking
// text in its phase, the search's marks, what the frame tells the blink and the suggestions, and
// glyphs that stay in their own cells.
#include "PaneFrame.h"
#include "platform/FontCoverage.h"
#include "platform/QtMessages.h"
#include "support/Artifacts.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

namespace {

// A pane of 20 columns and 4 rows at 12 points.
struct Frame : PaneFrame {
    Frame() : PaneFrame(20, 4) {}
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

// Letters of scripts no font here may have (Oriya, Gurmukhi, Devanagari, Malayalam, Khmer,
// Tibetan, Myanmar, Telugu) with marks the terminal font lacks: laid out, they would be in Qt's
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

// Every cell's glyph stays in its own cells: text in a script no installed font has is one
// placeholder box per cell, never boxes of each of its marks running over the next characters, a
// mark a font lacks is drawn where it goes or not at all, never into the row above, and a letter
// with marks leans inside its cell in a face drawn slanted. Checked on
// frames of every offered font at two sizes and in three faces; which fonts the machine has decides
// what is drawn, not what must hold.
// Each script's text stands on a row of its own, after "a " and before "|x", between blank rows (a
// Latin letter first, so that a row with a Hebrew letter still reads left to right).
struct Script {
    const char* name;
    const char* text;
};
const Script kScripts[] = {
    {"Tamil ti", "\xe0\xae\xa4\xe0\xae\xbf"},
    {"Gurmukhi", "\xe0\xa8\xaa\xe0\xa9\xb0\xe0\xa8\x9c\xe0\xa8\xbe\xe0\xa8\xac\xe0\xa9\x80"},
    {"Hebrew alef with hiriq", "\xd7\x90\xd6\xb4"},
    {"Hebrew alef", "\xd7\x90"},
    // Marks the face has, on a letter drawn slanted where the family has no italic.
    {"zero with ypogegrammeni", "0\xcd\x85"},
    {"e with acute and grave", "e\xcc\x81\xcc\x80"},
};
constexpr int kHiriq = 2;
constexpr int kAlef = 3;
constexpr std::int64_t kCols = 16;
constexpr std::int64_t kRows = 2 * std::int64_t(std::size(kScripts)) + 1;

int rowOf(int script) {
    return 2 * script + 1;
}

// The column of the "|" that ends a script's row.
std::int64_t barColumn(const Terminal& terminal, int script) {
    const std::span<const Cell> row = terminal.gridRow(rowOf(script));
    for (std::size_t col = 0; col < row.size(); ++col)
        if (row[col].ch == U'|') return std::int64_t(col);
    return -1;
}

// A frame with every script in one face, and one with blanks in their place.
struct ScriptFrames {
    ScriptFrames(double size, qint64 family, const std::string& face)
        : pane(kCols, kRows, size, family), blanked(kCols, kRows, size, family) {
        for (int i = 0; i < int(std::size(kScripts)); ++i) {
            const std::string line =
                "\x1b[" + std::to_string(rowOf(i) + 1) + ";1H" + face + "a " + kScripts[i].text + "|x\x1b[0m";
            pane.terminal.process(line);
            blanked.terminal.process(line);
            blanked.terminal.process("\x1b[" + std::to_string(rowOf(i) + 1) + ";3H" +
                                     std::string(std::size_t(barColumn(blanked.terminal, i) - 2), ' '));
        }
        image = pane.draw(pane.state(false));
        blankImage = blanked.draw(blanked.state(false));
    }
    QRect cell(int script, std::int64_t col) const {
        return QRectF(kPanePaddingX + qreal(col) * pane.fonts.cellW,
                      kPanePaddingY + qreal(rowOf(script)) * pane.fonts.cellH, pane.fonts.cellW,
                      pane.fonts.cellH)
            .toAlignedRect();
    }
    bool hasInk(const QRect& rect) const {
        const QRgb empty = blankImage.pixel(rect.topLeft());
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixel(x, y) != empty) return true;
        return false;
    }

    PaneFrame pane;
    PaneFrame blanked;
    QImage image;
    QImage blankImage;
};

TEST(FramePainter, ScriptsWithoutAFontAndMarksAFontLacksStayInTheirCells) {
    FontNotes notes;
    for (const qint64 family : {0, 1, 2, 3}) {
        for (const double size : {10.0, 20.0}) {
            for (const std::string face : {"", "\x1b[1m", "\x1b[3m"}) {
                SCOPED_TRACE(::testing::Message() << "font " << family << " at " << size << " points, face "
                                                  << (face.empty() ? "regular" : face.substr(2)));
                const ScriptFrames f(size, family, face);
                ASSERT_TRUE(
                    f.image.save(testsupport::artifactsDir() + QStringLiteral("/glyph-cells-%1-%2pt-%3.png")
                                                                   .arg(family)
                                                                   .arg(size)
                                                                   .arg(face.empty() ? 0 : face[2] - '0')));
                const std::optional<QPoint> stray = strayInk(f.pane, f.pane.state(false), f.image);
                EXPECT_FALSE(stray) << "ink outside the cells at (" << stray.value_or(QPoint()).x() << ", "
                                    << stray.value_or(QPoint()).y() << ")";
                for (int i = 0; i < int(std::size(kScripts)); ++i) {
                    const Script& script = kScripts[i];
                    const std::int64_t bar = barColumn(f.pane.terminal, i);
                    ASSERT_GT(bar, 2) << script.name;
                    // The characters around the script's look as they do with blanks in its place.
                    for (const std::int64_t col : {std::int64_t(0), bar, bar + 1})
                        EXPECT_EQ(f.image.copy(f.cell(i, col)), f.blankImage.copy(f.cell(i, col)))
                            << script.name << ": column " << col << " is drawn over";
                    for (std::int64_t col = 2; col < bar; ++col)
                        EXPECT_TRUE(f.hasInk(f.cell(i, col)))
                            << script.name << ": column " << col << " is empty";
                    // Without a font for it, every cell shows the same box.
                    if (!fontcoverage::covers(QString::fromUtf8(script.text))) {
                        for (std::int64_t col = 3; col < bar; ++col)
                            EXPECT_EQ(f.image.copy(f.cell(i, col)), f.image.copy(f.cell(i, 2)))
                                << script.name << ": column " << col << " is not one placeholder";
                    }
                }
                // The hiriq is a dot under its letter: what it adds to the bare letter lies in the lower
                // half of the cell.
                const QImage marked = f.image.copy(f.cell(kHiriq, 2));
                const QImage bare = f.image.copy(f.cell(kAlef, 2));
                if (fontcoverage::covers(QString::fromUtf8(kScripts[kHiriq].text))) {
                    int below = 0;
                    int above = 0;
                    for (int y = 0; y < marked.height(); ++y)
                        for (int x = 0; x < marked.width(); ++x)
                            if (marked.pixel(x, y) != bare.pixel(x, y))
                                ++(y >= marked.height() / 2 ? below : above);
                    EXPECT_GT(below, 0) << "the hiriq is drawn under its letter";
                    EXPECT_EQ(above, 0) << "the hiriq is drawn above its letter";
                }
            }
        }
    }
}

} // namespace
