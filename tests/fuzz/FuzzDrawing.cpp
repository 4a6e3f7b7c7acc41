// libFuzzer target for what a pane draws: any byte stream goes into the engine in pieces, and after
// each piece the pane's own painter draws a frame of it with the real fonts into an image, as the
// view does: clusters of marks, every script, emoji, wide characters, images, renditions, the
// history scrolled into, a selection, and resizes between frames. A frame must never crash, whatever
// the screen holds, a face's caches must survive many frames and many fonts, and no frame may have
// ink outside the cells of what it draws (a glyph over its neighbours, a box for a character no font
// has running over the next ones): such a frame stops the run, with the place it was found.
#include "platform/QtMessages.h"
#include "terminalview/PaneFrame.h"

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The sizes a pane is drawn at: from a font too small to read to a large one.
constexpr std::array<double, 4> kSizes{5, 10, 13, 22};

QGuiApplication* app = nullptr;

// One pane for the whole run, as a tab lives for hours: what a face keeps from frame to frame must
// stay drawable however long it is kept. Made again only for another font.
std::unique_ptr<PaneFrame> pane;
int paneFont = -1;

// The characters of the live row a pixel is on, from two columns before it to two after, each as
// its scalars and width: what drew the ink, where the frame is not scrolled.
std::string cellsAround(QPoint at) {
    const Terminal& terminal = pane->terminal;
    const auto row = std::int64_t((at.y() - kPanePaddingY) / pane->fonts.cellH);
    const auto col = std::int64_t((at.x() - kPanePaddingX) / pane->fonts.cellW);
    if (row < 0 || row >= terminal.rows()) return "outside the grid";
    std::string text = "row " + std::to_string(row) + ", column " + std::to_string(col) + ":";
    const std::span<const Cell> cells = terminal.gridRow(row);
    for (std::int64_t c = std::max<std::int64_t>(0, col - 2); c <= col + 2 && c < std::int64_t(cells.size());
         ++c) {
        char32_t one = 0;
        text += c == col ? " [" : " ";
        const char* joint = "";
        for (const char32_t scalar : terminal.textOf(cells[std::size_t(c)], one)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%s%X", joint, unsigned(scalar));
            text += hex;
            joint = "+";
        }
        text += "/" + std::to_string(cells[std::size_t(c)].width) + (c == col ? "]" : "");
    }
    return text;
}

void draw(std::uint8_t mode) {
    FrameState state = pane->state((mode & 8) != 0);
    state.cursorStyle = 1 + mode % 6;
    state.blinkingTextOn = (mode & 16) != 0;
    const QImage frame = pane->draw(state);
    if (const std::optional<QPoint> stray = strayInk(*pane, state, frame)) {
        const QString saved = QStringLiteral("stray-ink-%1.png").arg(getpid());
        frame.save(saved);
        std::fprintf(stderr,
                     "ink outside the cells of what was drawn at (%d, %d), cell %.0f x %.0f, %s%s; frame "
                     "saved as %s\n",
                     stray->x(), stray->y(), pane->fonts.cellW, pane->fonts.cellH,
                     cellsAround(*stray).c_str(), pane->scroller.isScrolledBack() ? " (scrolled back)" : "",
                     qPrintable(saved));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // As the program does: Qt's notes of fonts without a script, once per script.
    qtmessages::installFilter();
    app = new QGuiApplication(*argc, *argv);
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
        pane = std::make_unique<PaneFrame>(cols, rows, kSizes[std::size_t(font) / 4], font % 4);
        paneFont = font;
    }
    PaneFrame& p = *pane;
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
        // As the view does after the shell's output: the rows' visual order is worked out again.
        p.bidi.invalidate();
        // Now and then the history shown, and a selection across the screen.
        const std::uint8_t look = data[at];
        if (mode & 32) {
            p.scroller.setOffset((look & 1) ? qreal(look % 7) * p.fonts.cellH / 3 : 0);
        }
        if (mode & 64)
            p.selection.set(GridPos{0, std::int64_t(look) % p.terminal.cols()},
                            GridPos{p.terminal.rows() - 1, p.terminal.cols() - 1});
        draw(std::uint8_t(mode + at));
    }
    draw(mode);
    return 0;
}
