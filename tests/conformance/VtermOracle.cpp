/*
 * Replays a recording's bytes into libvterm and, at each snapshot, reads the screen back as one
 * text line per row plus a cursor line, and optionally one background line per row.
 * replayInLibvterm writes only the bytes between the previous offset and the snapshot's offset, so
 * terminal state carries from one snapshot to the next. The two helpers read cells from that same
 * screen after its damage has been flushed.
 */
#include "conformance/Oracles.h"
#include "conformance/TextUtil.h"

#include <cstdio>
#include <vterm.h>

namespace conformance {

namespace {

ScreenText vtermScreenText(VTermScreen* screen, int cols, int rows) {
    ScreenText text;
    for (int y = 0; y < rows; ++y) {
        std::string line;
        for (int x = 0; x < cols; ++x) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen, VTermPos{y, x}, &cell);
            // Empty cells and cells whose first code is all ones are written as one space, so
            // every column still gives one character before trimRight strips the blanks at the
            // row's end.
            if (cell.chars[0] == 0 || cell.chars[0] == uint32_t(-1)) {
                line += ' ';
            } else {
                // A cell can hold more than one code point, for example a base letter and a
                // combining mark, and the first 0 ends the list.
                for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
                    appendUtf8(line, char32_t(cell.chars[i]));
                }
            }
            if (cell.width == 2) ++x; // its right half holds nothing of its own
        }
        text.push_back(trimRight(composed(line)));
    }
    return text;
}

// libvterm gives the palette's first 16 colours and the 256-colour cube by index, the default
// background as a flag, and true colours as they were sent.
ScreenText vtermBackgrounds(VTermScreen* screen, int cols, int rows) {
    ScreenText text;
    for (int y = 0; y < rows; ++y) {
        std::vector<std::string> cells;
        for (int x = 0; x < cols; ++x) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen, VTermPos{y, x}, &cell);
            if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
                cells.push_back(".");
            } else if (VTERM_COLOR_IS_INDEXED(&cell.bg)) {
                // Palette index 0 is written as "." like the default background; index 4, for
                // example, gives "p4".
                cells.push_back(cell.bg.indexed.idx == 0 ? "." : "p" + std::to_string(cell.bg.indexed.idx));
            } else {
                // Eight bytes hold '#', six hex digits and the terminator: red 255, green 0, blue
                // 16 give "#ff0010".
                char rgb[8];
                std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", cell.bg.rgb.red, cell.bg.rgb.green,
                              cell.bg.rgb.blue);
                cells.emplace_back(rgb);
            }
        }
        // The row's cell strings, one per column, go to backgroundRuns, which gives the row's
        // single line.
        text.push_back(backgroundRuns(cells));
    }
    return text;
}

} // namespace

std::vector<ScreenText> replayInLibvterm(const Recording& recording, std::vector<ScreenText>* backgrounds) {
    VTerm* vt = vterm_new(recording.rows, recording.cols);
    vterm_set_utf8(vt, 1);
    // Replies to the program's queries are not wanted here; without a sink libvterm would
    // complain on stderr once its output buffer fills.
    vterm_output_set_callback(
        vt, [](const char*, size_t, void*) {}, nullptr);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    // The screen is reset before any byte is fed, so the first snapshot starts from a cleared
    // screen.
    vterm_screen_reset(screen, 1);

    std::vector<ScreenText> screens;
    // fed counts the bytes already written. A snapshot whose offset is not past it writes nothing,
    // so two snapshots at one offset capture the same state.
    std::size_t fed = 0;
    for (const Snapshot& snapshot : recording.snapshots) {
        if (snapshot.offset > fed) {
            vterm_input_write(vt, recording.bytes.data() + fed, snapshot.offset - fed);
            fed = snapshot.offset;
        }
        // Pending damage is flushed before the cells are read for this snapshot.
        vterm_screen_flush_damage(screen);
        ScreenText text = vtermScreenText(screen, recording.cols, recording.rows);
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
        // The cursor line comes after the rows, so each snapshot has rows + 1 lines.
        text.push_back(cursorLine(cursor.col, cursor.row));
        screens.push_back(std::move(text));
        // When backgrounds is given, it gets one entry per snapshot, in the same order as the
        // returned screens.
        if (backgrounds) backgrounds->push_back(vtermBackgrounds(screen, recording.cols, recording.rows));
    }
    vterm_free(vt);
    return screens;
}

} // namespace conformance
