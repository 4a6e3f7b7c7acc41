// A wrapped line runs only through rows that still hold its text. Whatever leaves a row with
// nothing in it (an erase, a deletion or insertion of characters, lines brought in by a scroll)
// ends the line there, and rows that stop being neighbours stop sharing one: otherwise a wider
// window joins them again, and the next output lands behind text that is no longer on that row.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace enginetest;

namespace {

std::string cup(std::int64_t row, std::int64_t col) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

// A row that shows nothing: no text, and nothing of a rendition but a background colour.
bool holdsNothing(const Terminal& t, std::int64_t y) {
    for (const Cell& c : t.gridRow(y)) {
        TextAttrs a = t.attrsOf(c);
        a.bg = 0;
        a.bgRGB.reset();
        if (c.ch != U' ' || c.width != 1 || a != TextAttrs() || !t.hyperlinkOf(c).empty()) return false;
    }
    return true;
}

} // namespace

// The shell's "erase the line" after a long line, then a wider window: the next output starts on
// the row the cursor was on, not behind the line's text.
TEST(WrappedLines, OutputAfterARowLeftBlankStartsItsOwnRowInAWiderWindow) {
    const std::string zeros(90, '0');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"EL 0 from the first column", zeros + "\r\x1b[K"},
        {"EL 1 at the last column", zeros + "\x1b[80G\x1b[1K\r"},
        {"EL 2", zeros + "\x1b[2K\r"},
        {"ECH of the whole row", zeros + "\r\x1b[80X"},
        {"ECH past the end", zeros + "\r\x1b[999X"},
        {"DCH of the whole row", zeros + "\r\x1b[80P"},
        {"ICH of the whole row", zeros + "\r\x1b[80@"},
        {"ED 0 from the first column", zeros + "\r\x1b[J"},
        {"two erases, each of a part", zeros + "\x1b[5G\x1b[1K\r\x1b[5C\x1b[K\r"},
        {"in a background colour", zeros + "\r\x1b[44m\x1b[K\x1b[m"},
    };
    for (const Case& c : cases) {
        Terminal t(80, 24);
        feed(t, c.bytes);
        t.resize(104, 24);
        feed(t, "NEXT-OUTPUT\r\n");
        EXPECT_EQ(rowText(t, 0), std::string(80, '0')) << c.name;
        EXPECT_EQ(rowText(t, 1), "NEXT-OUTPUT") << c.name;
        EXPECT_EQ(t.cursorY(), 2) << c.name;
        EXPECT_EQ(t.cursorX(), 0) << c.name;
    }
}

// Each row of a blanked pair keeps what it holds when the window narrows or widens: the row before
// the blank one ends its line, the row after starts one of its own and still re-flows.
TEST(WrappedLines, TheRowsAroundARowLeftBlankKeepTheirText) {
    const std::string bytes = "0123456789abcdefghij" + cup(1, 0) + "\x1b[2K" + cup(3, 0);
    Terminal narrow(8, 6);
    feed(narrow, bytes);
    ASSERT_EQ(dumpScreen(narrow), "01234567\n\nghij\n\n\n\n@0,3");
    narrow.resize(3, 8);
    EXPECT_EQ(dumpScreen(narrow), "012⏎\n345⏎\n67\n\nghi⏎\nj\n\n\n@0,6");
    Terminal wide(8, 6);
    feed(wide, bytes);
    wide.resize(12, 6);
    EXPECT_EQ(dumpScreen(wide), "01234567\n\nghij\n\n\n\n@0,3");
}

// A row where a protected character survives the erase still holds text and keeps its place in
// its line.
TEST(WrappedLines, ARowWithAProtectedCharacterLeftStaysInItsLine) {
    struct Case {
        const char* erase;
        const char* screen;
    };
    const Case cases[] = {
        {"\x1b[2;1H\x1b[K", "01234567⏎\nP⏎\nghij\n\n@0,2"},
        {"\x1b[2;8H\x1b[1K", "01234567⏎\nP⏎\nghij\n\n@0,2"},
        {"\x1b[2;1H\x1b[8X", "01234567⏎\nP⏎\nghij\n\n@0,2"},
        {"\x1b[2;1H\x1b[2K", "01234567⏎\nP\nghij\n\n@0,2"},
        {"\x1b[2;1H\x1b[2J", "\nP\n\n\n@0,2"},
    };
    for (const Case& c : cases) {
        Terminal t(8, 4);
        feed(t, "01234567\x1bVP\x1bW9abcdefghij"); // the P is protected
        feed(t, std::string(c.erase) + cup(2, 0));
        EXPECT_EQ(dumpScreen(t), c.screen) << visible(c.erase);
    }
}

// Lines inserted, deleted or scrolled in move rows apart: a wrapped line that crossed the place
// where they now part ends there, and the rows that come together stay lines of their own.
TEST(WrappedLines, RowsMovedApartAreNotJoinedAgain) {
    struct Case {
        const char* name;
        const char* bytes; // after "0123456789" wrapped over rows 0-1 and "abc" on row 2
        const char* wider;
    };
    const Case cases[] = {
        {"DL under the wrapped row", "\x1b[2;1H\x1b[M", "01234567\nabc\n\n\n@0,1"},
        {"IL under the wrapped row", "\x1b[2;1H\x1b[L", "01234567\n\n89\nabc\n@0,1"},
        {"SU of a region that starts under it", "\x1b[2;3r\x1b[S\x1b[r\x1b[2;1H", "01234567\nabc\n\n\n@0,1"},
        {"SD of a region that ends above the rest", "\x1b[1;2r\x1b[T\x1b[r\x1b[2;1H",
         "\n01234567\nabc\n\n@0,1"},
        {"RI at the top of a region", "\x1b[2;3r\x1b[2;1H\x1bM\x1b[r\x1b[2;1H", "01234567\n\n89\n\n@0,1"},
        {"IND at the bottom of a region", "\x1b[1;2r\x1b[2;1H\033D\x1b[r\x1b[2;1H", "89\n\nabc\n\n@0,1"},
    };
    for (const Case& c : cases) {
        Terminal t(8, 4);
        feed(t, std::string("0123456789\r\nabc") + c.bytes);
        t.resize(12, 4);
        EXPECT_EQ(dumpScreen(t), c.wider) << c.name;
    }
    // A continuation row that comes to the top of the screen as its line's start scrolls away,
    // or leaves for the scrollback when the window gets shorter, still re-flows: narrowing wraps
    // it instead of cutting its text off.
    Terminal top(8, 2);
    feed(top, "0123456789ab\r\nX");
    top.resize(3, 3);
    EXPECT_EQ(dumpScreen(top), "89a⏎\nb\nX\n@1,2");
    Terminal shorter(8, 2);
    feed(shorter, "0123456789ab");
    shorter.resize(8, 1);
    ASSERT_EQ(scrollbackText(shorter, 0), "01234567");
    shorter.resize(3, 3);
    EXPECT_EQ(dumpScreen(shorter), "89a⏎\nb\n\n@1,1");
}

// A line that wraps at the bottom of the region goes on in the row the scroll brings in, whether
// the region is the whole screen or leaves a status line under it.
TEST(WrappedLines, ALineWrappedAtTheBottomOfTheRegionStaysWhole) {
    struct Case {
        const char* setup;
        const char* wider;
    };
    const Case cases[] = {
        {"\x1b[6;1H", "\n\n0123456789abcdefghij\nnext\n\n\n@4,3"},
        {"\x1b[6;1Hstatus\x1b[1;5r\x1b[5;1H", "\n0123456789abcdefghij\nnext\nstatus\n\n\n@4,2"},
    };
    for (const Case& c : cases) {
        Terminal t(8, 6);
        feed(t, std::string(c.setup) + "0123456789abcdefghij\r\nnext");
        t.resize(24, 6);
        EXPECT_EQ(dumpScreen(t), c.wider) << visible(c.setup);
    }
}

// What shells write at the right edge of a 20-column window, then a window twice as wide. A line
// editor that wraps onto the next row by writing a blank there, erases it and goes on with the
// command keeps the command one line; a row it left with nothing in it stays a row of its own,
// with the cursor on it, where the editor's redraw after the resize looks for it. A shell's mark
// for output that ended without a newline is cut from the prompt after it, and so is a row whose
// text a program erased before the shell wrote its prompt there.
TEST(WrappedLines, ShellsWritingAtTheRightEdge) {
    const std::string blanks(19, ' ');
    const std::string output(25, '0');
    struct Case {
        const char* name;
        std::string bytes;
        const char* wider;
    };
    const Case cases[] = {
        {"zsh, a command typed across the edge", "% echo abcdefghijabc \r\x1b[Kd\rdefghijabcdefghij",
         "% echo abcdefghijabcdefghijabcdefghij\n\n\n\n@37,0"},
        {"zsh, a key after a command that ends at the edge", "% echo abcdefghijabc \r\x1b[KZ",
         "% echo abcdefghijabcZ\n\n\n\n@21,0"},
        {"zsh, a command that ends at the edge", "% echo abcdefghijabc \r\x1b[K",
         "% echo abcdefghijabc\n\n\n\n@0,1"},
        {"bash, a command that ends at the edge", "$ echo abcdefghijabc \r",
         "$ echo abcdefghijabc\n\n\n\n@0,1"},
        {"zsh, output without a final newline", output + "\x1b[7m#\x1b[m" + blanks + "\r \r\r\x1b[J% ",
         "0000000000000000000000000#\n%\n\n\n@2,1"},
        {"fish, output without a final newline", output + "⏎" + blanks + "\r⏎ \r\x1b[K> ",
         "0000000000000000000000000⏎\n>\n\n\n@2,1"},
        {"a program's erase of its text, then the prompt", output + "\r\x1b[K$ echo NEXT",
         "00000000000000000000\n$ echo NEXT\n\n\n@11,1"},
    };
    for (const Case& c : cases) {
        Terminal t(20, 4);
        feed(t, c.bytes);
        t.resize(40, 4);
        EXPECT_EQ(dumpScreen(t), c.wider) << c.name;
    }
    // A cursor that a resize put on a row of its own after a line's text, the line filling its
    // rows, goes back with the line.
    Terminal t(5, 6);
    feed(t, "abcdefghijk");
    t.resize(11, 6);
    ASSERT_EQ(dumpScreen(t), "abcdefghijk⏎\n\n\n\n\n\n@0,1");
    t.resize(5, 6);
    EXPECT_EQ(dumpScreen(t), "abcde⏎\nfghij⏎\nk\n\n\n\n@1,2");
}

// Every sequence the parser can take, from every prefix, intermediate and final byte of a control
// sequence and every escape and control character, is run on a screen whose rows all hold text
// and two of whose lines are wrapped. Whatever it leaves blank (each row held text before) must be
// out of every wrapped line; and in a wider window text written on a row it blanked starts that row.
TEST(WrappedLines, EveryOperationThatBlanksARowEndsItsWrappedLine) {
    // AAAAAAAA⏎ / aaaaaaaa⏎ / AAAA / BBBBBBBB⏎ / b / CCCCCCCC⏎ / "       c" (a row that a shift
    // of one cell either way can empty)
    const std::string screen = "AAAAAAAAaaaaaaaaAAAA\r\nBBBBBBBBb\r\nCCCCCCCC \x1b[6Cc";
    std::vector<std::string> sequences;
    std::vector<std::string> intermediates = {""};
    for (char c = 0x20; c <= 0x2F; ++c) intermediates.emplace_back(1, c);
    const std::string params[] = {"", "1", "2", "3", "8", "99", "1049"};
    for (const char* prefix : {"", "<", "=", ">", "?"}) {
        for (const std::string& intermediate : intermediates) {
            for (char final = 0x40; final <= 0x7E; ++final) {
                for (const std::string& p : params) {
                    sequences.push_back("\x1b[" + std::string(prefix) + p + intermediate + final);
                }
            }
        }
    }
    for (int c = 0; c < 0x20; ++c) {
        if (c != 0x1B) sequences.push_back(std::string(1, char(c)));
    }
    for (char32_t c = 0x80; c < 0xA0; ++c) sequences.push_back(utf8(c));
    for (int final = 0x30; final <= 0x7E; ++final) {
        sequences.push_back("\x1b" + std::string(1, char(final)));
        sequences.push_back("\x1b#" + std::string(1, char(final)));
    }

    struct Setup {
        const char* name;
        const char* bytes;
        std::vector<std::pair<int, int>> cursors; // row, column
    };
    const Setup setups[] = {
        {"", "", {{0, 0}, {1, 0}, {1, 3}, {1, 7}, {2, 0}, {2, 7}, {3, 0}, {4, 0}, {4, 7}, {6, 0}, {6, 7}}},
        {"region 2-5, ", "\x1b[2;5r", {{1, 0}, {2, 0}, {4, 0}, {4, 7}}},
        {"margins 1-7, ", "\x1b[?69h\x1b[1;7s", {{1, 0}, {2, 0}, {4, 0}, {6, 6}}},
    };
    std::vector<std::string> failures;
    std::set<std::string> blanking; // the sequences that left a row blank
    for (const std::string& seq : sequences) {
        for (const Setup& setup : setups) {
            for (auto [row, col] : setup.cursors) {
                Terminal t(8, 7);
                feed(t, screen + setup.bytes + cup(row, col));
                feed(t, seq);
                const std::string where = visible(seq) + " (" + setup.name + "cursor " + std::to_string(col) +
                                          "," + std::to_string(row) + ")";
                std::int64_t blank = -1;
                for (std::int64_t y = 0; y < t.rows(); ++y) {
                    if (!holdsNothing(t, y)) continue;
                    if (blank < 0) blank = y;
                    if (t.lineAttr(y) & (LineAttr::softWrapped | LineAttr::reflowedLast)) {
                        failures.push_back(where + ": blank row " + std::to_string(y) +
                                           " is in a wrapped line");
                    }
                    if (y > 0 && (t.lineAttr(y - 1) & LineAttr::softWrapped)) {
                        failures.push_back(where + ": row " + std::to_string(y - 1) +
                                           " wraps into blank row " + std::to_string(y));
                    }
                }
                if (blank < 0 || t.isAltScreen()) continue;
                blanking.insert(seq);
                // Back to plain modes (none of these writes a cell), then a wider window.
                feed(t, "\x1b[?6l\x1b[?69l\x1b[r\x1b[4l\x1b[?7h\x1b(B\x0f" + cup(blank, 0));
                t.resize(12, 7);
                feed(t, "NEXT");
                if (rowText(t, t.cursorY()) != "NEXT" || t.cursorX() != 4) {
                    failures.push_back(where + ": text written on blank row " + std::to_string(blank) +
                                       " after widening: \n" + dumpScreen(t));
                }
            }
        }
    }
    // The screen lets every kind of blanking operation empty a row.
    for (const char* seq :
         {"\x1b[J", "\x1b[1J", "\x1b[2J", "\x1b[K", "\x1b[1K", "\x1b[2K", "\x1b[8X", "\x1b[8P", "\x1b[8@",
          "\x1b[L", "\x1b[M", "\x1b[S", "\x1b[T", "\0336", "\0339", "\033D", "\033M"}) {
        EXPECT_TRUE(blanking.count(seq)) << visible(seq) << " emptied no row";
    }
    // Every sequence that fails is named; the first few cases are shown whole.
    std::string failing;
    for (const std::string& f : failures) {
        const std::string seq = f.substr(0, f.find(' '));
        if (failing.find(" " + seq + " ") == std::string::npos) failing += " " + seq + " ";
    }
    for (std::size_t i = 0; i < failures.size() && i < 12; ++i) ADD_FAILURE() << failures[i];
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, from:" << failing;
}
