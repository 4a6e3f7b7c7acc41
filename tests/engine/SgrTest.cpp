/*
 * Checks that SGR sequences set the terminal's pen attributes, that those attributes land in the
 * cells written afterwards, and that the cells resolve to drawn colours through the palette and
 * theme. Most tests feed bytes to a fresh Terminal and compare the resulting TextAttrs, read from
 * the pen with after or from a cell with attrsOf, against defaults or against defaults with a few
 * fields changed by attrsWith. The colour fixture resets the global colour state around each test,
 * because applyTheme changes state that later tests would otherwise inherit.
 */
#include "TestSupport.h"
#include "theme/ThemeColors.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// A new 10x2 terminal per call keeps one case's attributes from leaking into the next; the result
// is the pen after the whole sequence, not any cell.
TextAttrs after(const std::string& seq) {
    Terminal t(10, 2);
    feed(t, seq);
    return t.attrs();
}

} // namespace

TEST(Sgr, Attributes) {
    TextAttrs a = after("\x1b[1;4;31m");
    EXPECT_TRUE(a.bold);
    EXPECT_EQ(a.underline, 1);
    EXPECT_EQ(a.fg, 1);
    // Eight attributes are set and then their reset codes are sent; comparing against the defaults
    // shows that every one of them is cleared again.
    EXPECT_EQ(after("\x1b[1;2;3;5;7;8;9;53m\x1b[22;23;25;27;28;29;55m"), TextAttrs());
    EXPECT_EQ(after("\x1b[6m").blink, 2);
    EXPECT_EQ(after("\x1b[21m").underline, 2);
    EXPECT_EQ(after("\x1b[4:0m").underline, 0);
    // An underline style beyond the field's range is clamped to 255 rather than dropped.
    EXPECT_EQ(after("\x1b[4:300m").underline, 255);
    EXPECT_EQ(after("\x1b[1;31m\x1b[m"), TextAttrs());
    EXPECT_EQ(after("\x1b[1m\x1b[\"0m").bold, true); // an intermediate routes elsewhere
}

TEST(Sgr, Colours) {
    EXPECT_EQ(after("\x1b[92m").fg, 10);
    EXPECT_EQ(after("\x1b[103m").bg, 11);
    EXPECT_EQ(after("\x1b[44m").bg, 4);
    // A true-colour component above 255 is clamped: 300 becomes 255, and the other two pass
    // through unchanged.
    EXPECT_EQ(after("\x1b[38;2;300;20;10m").fgRGB, (RGB{255, 20, 10}));
    // The later 256-colour form sets the index and clears fgRGB, so the earlier true colour does
    // not stay in force.
    TextAttrs idx = after("\x1b[38;2;1;2;3m\x1b[38;5;196m");
    EXPECT_EQ(idx.fg, 196);
    EXPECT_FALSE(idx.fgRGB);
    EXPECT_EQ(after("\x1b[38;2;1;2;3m\x1b[39m"), TextAttrs());
    EXPECT_EQ(after("\x1b[48;2;1;2;3m\x1b[49m"), TextAttrs());
    // With too few values the 38 is dropped and what follows is read as plain codes: 2 sets dim,
    // while 10 and 20 mean nothing.
    TextAttrs shortForm = after("\x1b[38;2;10;20m");
    EXPECT_TRUE(shortForm.dim);
    EXPECT_FALSE(shortForm.fgRGB);
    EXPECT_EQ(after("\x1b[38:2::255:0:0m").fgRGB, (RGB{255, 0, 0}));
    EXPECT_EQ(after("\x1b[58:2::255:0:0m").ulRGB, (RGB{255, 0, 0}));
    // Unlike 38, a colon-form 58 with only three values after the 2 sets no underline colour.
    EXPECT_EQ(after("\x1b[58:2:255:0:0m"), TextAttrs());
    EXPECT_EQ(after("\x1b[58;5;9m").ulColor, 9);
    EXPECT_EQ(after("\x1b[58;5;9m\x1b[58;2;1;2;3m\x1b[59m"), TextAttrs());
    // A semicolon-form index above 255 is kept as given; resolution later decides what it draws
    // as.
    EXPECT_EQ(after("\x1b[48;5;300m").bg, 300);
}

TEST(Sgr, ColonFormsOfExtendedColoursLandInCells) {
    Terminal t(10, 1);
    feed(t, "\x1b[38:2::255:0:0mA \x1b[38:5:46mB\x1b[m");
    const auto row = t.gridRow(0);
    const TextAttrs a = t.attrsOf(row[0]);
    EXPECT_EQ(a.fgRGB, (RGB{255, 0, 0}));
    // A true colour leaves the index at its default of 7 and is recorded only in fgRGB.
    EXPECT_EQ(a.fg, 7);
    const TextAttrs b = t.attrsOf(row[2]);
    EXPECT_EQ(b.fg, 46);
    EXPECT_FALSE(b.fgRGB);
    // The trailing reset restores the pen while the cells keep the attributes they were written
    // with.
    EXPECT_EQ(t.attrs(), TextAttrs());
}

TEST(Sgr, ColoursLandInCells) {
    Terminal t(10, 2);
    feed(t, "\x1b[31;42ma\x1b[38;5;200;48;2;1;2;3mb\x1b[0mc");
    auto row = t.gridRow(0);
    EXPECT_EQ(t.attrsOf(row[0]).fg, 1);
    EXPECT_EQ(t.attrsOf(row[0]).bg, 2);
    EXPECT_EQ(t.attrsOf(row[1]).fg, 200);
    EXPECT_EQ(t.attrsOf(row[1]).bgRGB, (RGB{1, 2, 3}));
    EXPECT_EQ(t.attrsOf(row[2]), TextAttrs());
    // A cell written after a reset stores the same rendition key as a default cell.
    EXPECT_EQ(renditionKey(row[2]), renditionKey(Cell{}));
}

namespace {

// The attributes after the sequence, built from the defaults by the given edit.
template <typename Edit> TextAttrs attrsWith(Edit edit) {
    // Starting from default attributes lets each case name only the fields that differ.
    TextAttrs a;
    edit(a);
    return a;
}

} // namespace

TEST(Sgr, Table) {
    struct Case {
        const char* bytes;
        TextAttrs want;
    };
    const Case cases[] = {
        // Underline styles: plain 4 is single; the colon form picks the style, 4:0 removes it.
        {"\x1b[4m", attrsWith([](TextAttrs& a) { a.underline = 1; })},
        {"\x1b[4:0m", TextAttrs()},
        {"\x1b[4m\x1b[4:0m", TextAttrs()},
        {"\x1b[4:1m", attrsWith([](TextAttrs& a) { a.underline = 1; })},
        {"\x1b[4:2m", attrsWith([](TextAttrs& a) { a.underline = 2; })},
        {"\x1b[4:3m", attrsWith([](TextAttrs& a) { a.underline = 3; })},
        {"\x1b[4:4m", attrsWith([](TextAttrs& a) { a.underline = 4; })},
        {"\x1b[4:5m", attrsWith([](TextAttrs& a) { a.underline = 5; })},
        {"\x1b[4:300m", attrsWith([](TextAttrs& a) { a.underline = 255; })},
        {"\x1b[21m\x1b[24m", TextAttrs()},
        {"\x1b[4:3;1m", attrsWith([](TextAttrs& a) { a.underline = 3, a.bold = true; })},
        // Semicolon forms of the extended colours.
        {"\x1b[38;5;196m", attrsWith([](TextAttrs& a) { a.fg = 196; })},
        {"\x1b[48;5;21m", attrsWith([](TextAttrs& a) { a.bg = 21; })},
        {"\x1b[38;5;300m", attrsWith([](TextAttrs& a) { a.fg = 300; })}, // kept; resolution decides
        {"\x1b[38;2;1;2;3;4m", attrsWith([](TextAttrs& a) {
             // After the three components the next value is a code of its own, here 4 for
             // underline.
             a.fgRGB = RGB{1, 2, 3}, a.underline = 1;
         })},
        {"\x1b[48;2;0;0;300m", attrsWith([](TextAttrs& a) {
             // Only the blue component is out of range, and it is clamped to 255.
             a.bgRGB = RGB{0, 0, 255};
         })},
        {"\x1b[48;2;1;2;3m\x1b[44m", attrsWith([](TextAttrs& a) { a.bg = 4; })},
        {"\x1b[38;2;1;2;3m\x1b[95m", attrsWith([](TextAttrs& a) { a.fg = 13; })},
        {"\x1b[38;2;1m", attrsWith([](TextAttrs& a) { a.dim = true, a.bold = true; })}, // too short
        {"\x1b[38;5m", attrsWith([](TextAttrs& a) { a.blink = 1; })},
        {"\x1b[38m", TextAttrs()},
        {"\x1b[38;9;1m", attrsWith([](TextAttrs& a) { a.strikethrough = true, a.bold = true; })},
        // Colon forms of 38 and 48, as xterm reads them: the colour space may be left out, what
        // follows the colour is ignored, and a value beyond 0-255 or another kind sets nothing.
        {"\x1b[38:5:196m", attrsWith([](TextAttrs& a) { a.fg = 196; })},
        {"\x1b[48:5:200m", attrsWith([](TextAttrs& a) { a.bg = 200; })},
        {"\x1b[38:5:46:9m", attrsWith([](TextAttrs& a) { a.fg = 46; })},
        {"\x1b[38:2::1:2:3m\x1b[38:5:4m", attrsWith([](TextAttrs& a) { a.fg = 4; })},
        {"\x1b[48:2::1:2:3m", attrsWith([](TextAttrs& a) {
             a.bgRGB = RGB{1, 2, 3};
         })},
        {"\x1b[38:2:255:0:0m", attrsWith([](TextAttrs& a) {
             // With the colour-space slot left out, three values are read directly as red, green
             // and blue.
             a.fgRGB = RGB{255, 0, 0};
         })},
        {"\x1b[38:2:1:255:0:0m", attrsWith([](TextAttrs& a) {
             // With four values the first fills the colour-space slot and the last three are the
             // colour.
             a.fgRGB = RGB{255, 0, 0};
         })},
        {"\x1b[38:2::255:0:0:7:8m", attrsWith([](TextAttrs& a) {
             // The values after the colour are ignored.
             a.fgRGB = RGB{255, 0, 0};
         })},
        {"\x1b[38:2::1:2m", attrsWith([](TextAttrs& a) {
             // The empty slot and the first missing component count as 0, giving {0, 1, 2}.
             a.fgRGB = RGB{0, 1, 2};
         })},
        {"\x1b[38:2:::1:2m", attrsWith([](TextAttrs& a) {
             a.fgRGB = RGB{0, 1, 2};
         })},
        {"\x1b[31;38:2:4:5:6m", attrsWith([](TextAttrs& a) {
             // Colon sub-parameters stay inside their own parameter, so the 31 before them still
             // sets the index to 1.
             a.fg = 1, a.fgRGB = RGB{4, 5, 6};
         })},
        {"\x1b[1;38:2::10:20:30;4m", attrsWith([](TextAttrs& a) {
             // The codes on both sides of the colon group still apply alongside the true colour.
             a.bold = true, a.underline = 1, a.fgRGB = RGB{10, 20, 30};
         })},
        {"\x1b[38:5:46;1m", attrsWith([](TextAttrs& a) { a.fg = 46, a.bold = true; })},
        {"\x1b[38:5:1;5;46m", attrsWith([](TextAttrs& a) { a.fg = 1, a.blink = 1, a.bg = 6; })},
        {"\x1b[38:2m", TextAttrs()},
        {"\x1b[38:5m", TextAttrs()},
        {"\x1b[38:2::1m", TextAttrs()},
        {"\x1b[38:2::300:0:0m", TextAttrs()},
        {"\x1b[38:5:300m", TextAttrs()},
        {"\x1b[38:0m", TextAttrs()},
        {"\x1b[38:1m", TextAttrs()},
        {"\x1b[38:3:1:2:3:4m", TextAttrs()},
        {"\x1b[38:4:1:2:3:4:5m", TextAttrs()},
        // Underline colour, in both forms.
        {"\x1b[58;2;9;8;7m", attrsWith([](TextAttrs& a) {
             a.ulRGB = RGB{9, 8, 7};
         })},
        {"\x1b[58;5;70000m", attrsWith([](TextAttrs& a) { a.ulColor = 32767; })},
        {"\x1b[58:5:9m", attrsWith([](TextAttrs& a) { a.ulColor = 9; })},
        {"\x1b[58:2::1:2:300m", attrsWith([](TextAttrs& a) {
             // In the colon form of 58 a component of 300 is clamped, whereas 38:2::300:0:0 sets
             // nothing.
             a.ulRGB = RGB{1, 2, 255};
         })},
        {"\x1b[58:2:1:2:3m", TextAttrs()},
        {"\x1b[58:5m", TextAttrs()},
        {"\x1b[58;5;9m\x1b[58;2;1;2;3m", attrsWith([](TextAttrs& a) {
             // The later true colour clears the earlier index, so ulColor returns to its default.
             a.ulRGB = RGB{1, 2, 3};
         })},
        {"\x1b[58;2;1;2;3m\x1b[58:5:4m", attrsWith([](TextAttrs& a) { a.ulColor = 4; })},
        {"\x1b[58;2;1;2;3m\x1b[59m", TextAttrs()},
        // Codes without a meaning here, and values out of range.
        {"\x1b[10;11;20;26;50;51;52;54;56;57;60;65;89;98;99;108;999999m", TextAttrs()},
        {"\x1b[3;99999999999999999999;1m", attrsWith([](TextAttrs& a) { a.bold = true; })}, // 0: reset
        {"\x1b[1;99999999999999999999m", TextAttrs()},
        {"\x1b[1;;3m", attrsWith([](TextAttrs& a) { a.italic = true; })}, // an empty code is 0
        {"\x1b[53m", attrsWith([](TextAttrs& a) { a.overline = true; })},
    };
    // visible names the failing case's bytes in the message.
    for (const Case& c : cases) EXPECT_EQ(after(c.bytes), c.want) << visible(c.bytes);
}

namespace {

class SgrColours : public testing::Test {
protected:
    // The colour globals are reset before and after each test, so the themes applied below do not
    // reach other tests.
    void SetUp() override { initColorGlobals(); }
    void TearDown() override { initColorGlobals(); }
};

} // namespace

// What a cell is drawn with: the palette rule for 256 colours, bold brightening, true colour, and
// the palette and default colours of the theme the terminal is handed.
TEST_F(SgrColours, CellsResolveThroughThePaletteAndTheTheme) {
    Terminal t(20, 2);
    feed(t, "\x1b[38;5;16ma\x1b[38;5;21mb\x1b[38;5;196mc\x1b[38;5;231md\x1b[38;5;232me\x1b[38;5;255mf"
            "\x1b[38;5;256mg\x1b[1;31mh\x1b[0;1mi\x1b[0;97mj\x1b[0;38;2;10;20;30mk\x1b[0;37ml\x1b[0;47mm");
    // Each cell is resolved against the terminal t, so palette changes handed to it show up in
    // later calls.
    auto fgAt = [&](int x) { return fgColor(t.attrsOf(t.gridRow(0)[x]), t); };
    auto bgAt = [&](int x) { return bgColor(t.attrsOf(t.gridRow(0)[x]), t); };
    EXPECT_EQ(fgAt(0), (ColorRGBA{0, 0, 0, 1}));
    EXPECT_EQ(fgAt(1), (ColorRGBA{0, 0, 1, 1}));
    EXPECT_EQ(fgAt(2), (ColorRGBA{1, 0, 0, 1}));
    EXPECT_EQ(fgAt(3), (ColorRGBA{1, 1, 1, 1}));
    // Index 232 gives the first step of the grey ramp, 8/255, and index 255 gives 238/255.
    EXPECT_EQ(fgAt(4), (ColorRGBA{8 / 255.0, 8 / 255.0, 8 / 255.0, 1}));
    EXPECT_EQ(fgAt(5), (ColorRGBA{238 / 255.0, 238 / 255.0, 238 / 255.0, 1}));
    EXPECT_EQ(fgAt(6), kBaseDefaultFG) << "an index past the palette";
    EXPECT_EQ(fgAt(7), paletteColor(9)) << "bold brightens red";
    EXPECT_EQ(fgAt(8), paletteColor(15)) << "bold default is bright white";
    EXPECT_EQ(fgAt(9), paletteColor(15));
    EXPECT_EQ(fgAt(10), (ColorRGBA{10 / 255.0, 20 / 255.0, 30 / 255.0, 1}));
    EXPECT_EQ(fgAt(11), kBaseDefaultFG) << "plain 7 is the default foreground, not palette 7";
    // A cell with no background set resolves to the default background.
    EXPECT_EQ(bgAt(11), kBaseDefaultBG);
    EXPECT_EQ(bgAt(12), paletteColor(7));

    // applyTheme changes the active theme, and setPalette hands that theme's palette to the
    // terminal before the same cells are resolved again.
    applyTheme(TerminalTheme::light());
    t.setPalette(activePalette());
    EXPECT_EQ(fgAt(11), TerminalTheme::light().defaultFG);
    EXPECT_EQ(bgAt(11), TerminalTheme::light().defaultBG);
    // Background 47 resolves to palette entry 7, which this theme redefines.
    EXPECT_EQ(bgAt(12), (ColorRGBA{0.4, 0.4, 0.42, 1}));
    // The bold default foreground follows the theme's bright white entry.
    EXPECT_EQ(fgAt(8), (ColorRGBA{0.15, 0.15, 0.18, 1}));
    EXPECT_EQ(fgAt(2), (ColorRGBA{1, 0, 0, 1})) << "the cube does not change with the theme";
    applyTheme(TerminalTheme::oledBlack());
    t.setPalette(activePalette());
    // Under this theme the default background resolves to pure black.
    EXPECT_EQ(bgAt(11), (ColorRGBA{0, 0, 0, 1}));
    EXPECT_EQ(fgAt(11), (ColorRGBA{0.9, 0.9, 0.9, 1}));
}
