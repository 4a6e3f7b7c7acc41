// libFuzzer target for what a pane draws: any byte stream goes into the engine in pieces, and after
// each piece the pane's own painter draws a frame of it with the real fonts into an image, as the
// view does: clusters of marks, every script, emoji, wide characters, images, renditions, the
// history scrolled into, a selection, and resizes between frames. A frame must never crash, whatever
// the screen holds, and a face's caches must survive many frames and many fonts.
#include "engine/Terminal.h"
#include "platform/QtMessages.h"
#include "terminalview/BidiRows.h"
#include "terminalview/FramePainter.h"
#include "terminalview/KineticScroll.h"
#include "terminalview/TerminalFonts.h"
#include "terminalview/TerminalSelection.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The sizes a pane is drawn at: from a font too small to read to a large one.
constexpr std::array<double, 4> kSizes{5, 10, 13, 22};

QGuiApplication* app = nullptr;

// One pane: its screen, fonts, scroll, selection and painter, as the view holds them.
struct Pane {
    Pane(std::int64_t cols, std::int64_t rows, double size, qint64 family)
        : terminal(cols, rows), fonts(makeTerminalFonts(size, family)) {
        painter.setFonts(fonts);
    }
    void draw(std::uint8_t mode) {
        const QSize size(int(2 * kPanePaddingX + qreal(terminal.cols()) * fonts.cellW),
                         int(2 * kPanePaddingY + qreal(terminal.rows()) * fonts.cellH));
        if (image.size() != size) image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        FrameState state;
        state.width = size.width();
        state.cursorStyle = 1 + mode % 6;
        state.focused = (mode & 8) != 0;
        state.blinkingTextOn = (mode & 16) != 0;
        QPainter p(&image);
        (void)painter.paint(p, QRectF(QPointF(), QSizeF(size)), state);
    }

    Terminal terminal;
    TerminalFonts fonts;
    KineticScroll scroller{terminal, fonts, {}};
    TerminalSelection selection{terminal, {}};
    BidiRows bidi;
    FramePainter painter{terminal, fonts, scroller, selection, bidi};
    QImage image;
};

// One pane for the whole run, as a tab lives for hours: what a face keeps from frame to frame must
// stay drawable however long it is kept. Made again only for another font.
std::unique_ptr<Pane> pane;
int paneFont = -1;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // As the program does: Qt's notes of fonts without a script, once per script.
    qtmessages::installFilter();
    app = new QGuiApplication(*argc, *argv);
    loadTerminalFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    // The first six bytes choose the font, the two sizes of the grid, the piece length and how the
    // frames are drawn; the rest is the shell's output.
    const int font = data[0] % int(kSizes.size() * 4);
    const std::int64_t cols = 1 + data[1] % 48;
    const std::int64_t rows = 1 + data[2] % 12;
    const std::int64_t newCols = 1 + data[3] % 48;
    const std::int64_t newRows = 1 + data[3] / 48 % 12;
    const std::size_t piece = 1 + data[4] % 97;
    const std::uint8_t mode = data[5];
    data += 6;
    size -= 6;
    if (!pane || font != paneFont) {
        pane.reset();
        pane = std::make_unique<Pane>(cols, rows, kSizes[std::size_t(font) / 4], font % 4);
        paneFont = font;
    }
    Pane& p = *pane;
    p.selection.clear();
    p.scroller.reset();
    p.terminal.process("\x1b"
                       "c");
    p.terminal.resize(cols, rows);
    const std::size_t resizeAt = size / 2;
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t n = piece < size - at ? piece : size - at;
        p.terminal.process(std::span<const std::uint8_t>(data + at, n));
        if (at <= resizeAt && resizeAt < at + n) p.terminal.resize(newCols, newRows);
        // Now and then the history shown, and a selection across the screen.
        const std::uint8_t look = data[at];
        if (mode & 32) {
            p.scroller.setOffset((look & 1) ? qreal(look % 7) * p.fonts.cellH / 3 : 0);
        }
        if (mode & 64)
            p.selection.set(GridPos{0, std::int64_t(look) % p.terminal.cols()},
                            GridPos{p.terminal.rows() - 1, p.terminal.cols() - 1});
        p.draw(std::uint8_t(mode + at));
    }
    p.draw(mode);
    return 0;
}
