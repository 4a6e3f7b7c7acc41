/*
 * Checks the process-wide terminal colour state: the sixteen-entry base table, the rule that gives
 * palette entries 16 to 255, the three built-in themes and what applying one replaces, the setting
 * that picks a theme, and how cell attributes resolve to foreground and background colours. Every
 * test runs under the Colors fixture, which clears both callbacks and restores the start colours
 * before and after it, so a theme or hook from one test never reaches the next. Colours that come
 * from arithmetic are compared within a tolerance, and copies are compared exactly.
 */
#include "theme/ThemeColors.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// The active theme is process-wide: every test starts and ends at the start values, with no hooks.
class Colors : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Shared by SetUp and TearDown; the callbacks are cleared as well as the colours because a
    // test's lambda captures that test's locals by reference and must not outlive it.
    static void reset() {
        setApplyThemeHook(nullptr);
        setSystemAppearanceIsLight(nullptr);
        initColorGlobals();
    }
};

// All four channels must match within 1e-9, since values like 95 / 255 come from division and need
// not match bit for bit; a failure prints both colours.
testing::AssertionResult sameColor(const ColorRGBA& got, const ColorRGBA& want) {
    constexpr double eps = 1e-9;
    if (std::abs(got.r - want.r) < eps && std::abs(got.g - want.g) < eps && std::abs(got.b - want.b) < eps &&
        std::abs(got.a - want.a) < eps) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << "), want (" << want.r
           << ", " << want.g << ", " << want.b << ", " << want.a << ")";
}

// Attributes by field: foreground, background, bold, true-colour foreground and background.
TextAttrs cell(std::int64_t fg, std::int64_t bg = 0, bool bold = false, std::optional<RGB> fgRGB = {},
               std::optional<RGB> bgRGB = {}) {
    // Unset arguments leave bg at 0, no bold and no true colour; the resolver tests show fg 7 and
    // bg 0 are read as the default colours, not as palette entries 7 and 0.
    TextAttrs a;
    a.fg = fg;
    a.bg = bg;
    a.bold = bold;
    a.fgRGB = fgRGB;
    a.bgRGB = bgRGB;
    return a;
}

ColorRGBA grey(double v) {
    return {v, v, v, 1};
}
ColorRGBA rgb255(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0, 1};
}

} // namespace

// paletteColor of an index below 16 is the base table entry made opaque by colorFromRgb.
TEST_F(Colors, BaseTableHoldsTheSixteenColours) {
    const ColorRGB want[16] = {{0.0, 0.0, 0.0},    {0.8, 0.22, 0.22},  {0.22, 0.8, 0.22},  {0.8, 0.75, 0.22},
                               {0.35, 0.45, 0.8},  {0.75, 0.25, 0.75}, {0.25, 0.75, 0.75}, {0.75, 0.75, 0.75},
                               {0.45, 0.45, 0.45}, {1.0, 0.35, 0.35},  {0.35, 1.0, 0.35},  {1.0, 1.0, 0.35},
                               {0.5, 0.55, 1.0},   {1.0, 0.35, 1.0},   {0.35, 1.0, 1.0},   {1.0, 1.0, 1.0}};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(baseAnsiColors()[i], want[i]);
        EXPECT_TRUE(sameColor(paletteColor(i), colorFromRgb(want[i])));
    }
}

TEST_F(Colors, PaletteRuleCoversCubeGreysAndOutOfRange) {
    struct Case {
        std::int64_t index;
        ColorRGBA want;
    };
    // Entries 16 to 231 form a cube with n - 16 = 36r + 6g + b, level 0 at 0 and level k at 55 +
    // 40k: 67 gives 51 = 36 + 12 + 3, that is 95, 135, 175, and 196 gives 180 = 5 * 36, pure red.
    // Entries 232 to 255 are greys 8 + 10 * (n - 232), so 244 is 128; any index outside 0 to 255,
    // down to INT64_MIN, gives kBaseDefaultFG.
    const Case cases[] = {
        {16, {0, 0, 0, 1}},
        {21, {0, 0, 1, 1}},
        {67, rgb255(95, 135, 175)}, // levels 1, 2, 3 of the
                                    // cube
        {196, {1, 0, 0, 1}},
        {231, {1, 1, 1, 1}},
        {232, grey(8 / 255.0)},
        {244, grey(128 / 255.0)},
        {255, grey(238 / 255.0)},
        {256, kBaseDefaultFG},
        {-1, kBaseDefaultFG},
        {INT64_MIN, kBaseDefaultFG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_TRUE(sameColor(paletteColor(c.index), c.want));
    }
}

// The globals start out exactly as if the dark theme had been applied: the active palette equals a
// default-built Palette, and applying dark again changes neither the terminal background,
// selection and cursor nor the palette.
TEST_F(Colors, StartValuesAreTheDarkThemeApplied) {
    EXPECT_TRUE(sameColor(activePalette().defaultBG, {0.11, 0.11, 0.13, 1}));
    EXPECT_TRUE(sameColor(activePalette().defaultFG, {0.85, 0.85, 0.85, 1}));
    EXPECT_TRUE(sameColor(kTerminalBackground, {0.05, 0.05, 0.08, 0.28}));
    EXPECT_TRUE(sameColor(kSelectionColor, {0.3, 0.5, 0.8, 0.4}));
    EXPECT_TRUE(sameColor(kCursorColor, {0.4, 0.7, 1.0, 1.0}));
    EXPECT_TRUE(sameColor(kHyperlinkColor, {0.4, 0.6, 1.0, 0.8}));
    EXPECT_EQ(activeTheme.id, "dark");
    for (int i = 0; i < 256; ++i) EXPECT_EQ(activePalette().colors[i], paletteColor(i)) << i;
    EXPECT_EQ(activePalette(), Palette()) << "the base palette";

    const Palette startPalette = activePalette();
    const ColorRGBA start[] = {kTerminalBackground, kSelectionColor, kCursorColor};
    applyTheme(TerminalTheme::dark());
    const ColorRGBA applied[] = {kTerminalBackground, kSelectionColor, kCursorColor};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(start[i], applied[i]) << i;
    EXPECT_EQ(startPalette, activePalette());
}

// materialRaw pins the integer value of each VisualMaterial, so renumbering the enum fails here
// even when the named value still matches.
TEST_F(Colors, BuiltInThemes) {
    struct Case {
        const TerminalTheme& theme;
        std::string id;
        ColorRGBA bg, fg;
        double termBgAlpha;
        ColorRGBA selection, cursor;
        VisualMaterial material;
        int materialRaw;
    };
    const Case cases[] = {
        {TerminalTheme::dark(),
         "dark",
         {0.11, 0.11, 0.13, 1},
         {0.85, 0.85, 0.85, 1},
         0.28,
         {0.3, 0.5, 0.8, 0.4},
         {0.4, 0.7, 1.0, 1},
         VisualMaterial::hudWindow,
         13},
        {TerminalTheme::light(),
         "light",
         {0.96, 0.96, 0.97, 1},
         {0.1, 0.1, 0.13, 1},
         0.15,
         {0.2, 0.4, 0.8, 0.3},
         {0.2, 0.4, 0.8, 1},
         VisualMaterial::sheet,
         11},
        {TerminalTheme::oledBlack(),
         "oled",
         {0, 0, 0, 1},
         {0.9, 0.9, 0.9, 1},
         0.98,
         {0.3, 0.5, 0.8, 0.4},
         {0.4, 0.7, 1.0, 1},
         VisualMaterial::underWindowBackground,
         21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.theme.id, c.id);
        EXPECT_TRUE(sameColor(c.theme.defaultBG, c.bg));
        EXPECT_TRUE(sameColor(c.theme.defaultFG, c.fg));
        EXPECT_DOUBLE_EQ(c.theme.termBgAlpha, c.termBgAlpha);
        EXPECT_TRUE(sameColor(c.theme.selectionColor, c.selection));
        EXPECT_TRUE(sameColor(c.theme.cursorColor, c.cursor));
        EXPECT_EQ(c.theme.visualMaterial, c.material);
        EXPECT_EQ(static_cast<int>(c.theme.visualMaterial), c.materialRaw);
        ASSERT_EQ(c.theme.ansiColors.size(), 16u);
    }
    // The dark themes share the base palette; the light theme has sixteen of its own (their
    // contrast on the light ground is checked with the interface palette's contrast test).
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(TerminalTheme::dark().ansiColors[i], baseAnsiColors()[i]) << i;
        EXPECT_EQ(TerminalTheme::oledBlack().ansiColors[i], baseAnsiColors()[i]) << i;
    }
    EXPECT_NE(TerminalTheme::light().ansiColors, TerminalTheme::dark().ansiColors);
    // light() hands back the same object on each call, which is why Case can hold a theme by
    // reference.
    EXPECT_EQ(&TerminalTheme::light(), &TerminalTheme::light());
}

// Applying replaces the default background and foreground, terminal background, selection, cursor
// and palette entries 0 to 15, while entries 16 to 255 and the hyperlink colour keep their rule
// and start values; dark comes last, so the loop also checks the way back.
TEST_F(Colors, ApplyingAThemeReplacesItsColours) {
    struct Case {
        const TerminalTheme& theme;
        ColorRGBA termBg;
    };
    const Case cases[] = {
        {TerminalTheme::light(), {0.94, 0.94, 0.96, 0.95}},
        {TerminalTheme::oledBlack(), {0, 0, 0, 0.99}},
        {TerminalTheme::dark(), {0.05, 0.05, 0.08, 0.28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme.id);
        applyTheme(c.theme);
        EXPECT_EQ(activeTheme.id, c.theme.id);
        EXPECT_EQ(activePalette().defaultBG, c.theme.defaultBG);
        EXPECT_EQ(activePalette().defaultFG, c.theme.defaultFG);
        EXPECT_TRUE(sameColor(kTerminalBackground, c.termBg));
        EXPECT_EQ(kSelectionColor, c.theme.selectionColor);
        EXPECT_EQ(kCursorColor, c.theme.cursorColor);
        EXPECT_TRUE(sameColor(kHyperlinkColor, {0.4, 0.6, 1.0, 0.8}));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(activePalette().colors[i], colorFromRgb(c.theme.ansiColors[i])) << i;
        for (int i = 16; i < 256; ++i) EXPECT_EQ(activePalette().colors[i], paletteColor(i)) << i;
    }
}

// paletteColor ignores the active theme: under light the active palette's entry 7 is light's own,
// yet paletteColor(7) still gives the base 0.75 grey.
TEST_F(Colors, PaletteQueriesKeepTheBaseTableUnderTheLightTheme) {
    applyTheme(TerminalTheme::light());
    EXPECT_TRUE(sameColor(activePalette().colors[7], {0.4, 0.4, 0.42, 1}));
    EXPECT_TRUE(sameColor(paletteColor(7), {0.75, 0.75, 0.75, 1}));
    // Out-of-range indices fall back to the base foreground: no theme reaches the queries.
    EXPECT_EQ(paletteColor(256), kBaseDefaultFG);
}

// A copy of light with an unknown id and two colours gets the dark terminal background, 0.05,
// 0.05, 0.08 at 0.28; its two colours replace entries 0 and 1 only, and 2 to 15 keep the base
// values.
TEST_F(Colors, ShortPalettesAndUnknownIds) {
    TerminalTheme custom = TerminalTheme::light();
    custom.id = "sepia";
    custom.ansiColors = {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}};
    applyTheme(custom);
    EXPECT_TRUE(sameColor(kTerminalBackground, {0.05, 0.05, 0.08, 0.28}));
    EXPECT_TRUE(sameColor(activePalette().colors[0], {0.1, 0.2, 0.3, 1}));
    EXPECT_TRUE(sameColor(activePalette().colors[1], {0.4, 0.5, 0.6, 1}));
    for (int i = 2; i < 16; ++i) EXPECT_EQ(activePalette().colors[i], paletteColor(i)) << i;
    EXPECT_EQ(activeTheme.id, "sepia");

    // Re-applying the active theme itself leaves it intact.
    applyTheme(activeTheme);
    EXPECT_EQ(activeTheme.id, "sepia");
    EXPECT_EQ(activeTheme.ansiColors.size(), 2u);
}

// The hook runs once per applyTheme with the editor colours: bg is the theme's terminal background
// (light's 0.94 at 0.95, OLED black at 0.99), fg the theme's foreground, and highlightDark is
// false for light and true for OLED.
TEST_F(Colors, ApplyThemeTellsTheHookTheEditorColours) {
    struct Seen {
        std::string id;
        ThemeEditorColors colors;
    };
    std::vector<Seen> seen;
    setApplyThemeHook([&](const TerminalTheme& theme, const ThemeEditorColors& colors) {
        // The theme's colours are already replaced when the hook runs.
        EXPECT_EQ(activeTheme.id, theme.id);
        seen.push_back({theme.id, colors});
    });
    applyTheme(TerminalTheme::light());
    applyTheme(TerminalTheme::oledBlack());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, "light");
    EXPECT_TRUE(sameColor(seen[0].colors.bg, {0.94, 0.94, 0.96, 0.95}));
    EXPECT_TRUE(sameColor(seen[0].colors.fg, {0.1, 0.1, 0.13, 1}));
    EXPECT_FALSE(seen[0].colors.highlightDark);
    EXPECT_EQ(seen[1].id, "oled");
    EXPECT_TRUE(sameColor(seen[1].colors.bg, {0, 0, 0, 0.99}));
    EXPECT_TRUE(seen[1].colors.highlightDark);
}

// Setting 0 gives dark even on a light desktop, 1 light and 2 OLED; only 3 follows the appearance
// callback, and 4, -1 and 99 fall back to dark, as does the system theme when no callback is set.
TEST_F(Colors, ColourThemeSettingPicksTheTheme) {
    bool desktopLight = false;
    setSystemAppearanceIsLight([&] { return desktopLight; });
    struct Case {
        std::int64_t setting;
        bool desktopLight;
        std::string id;
    };
    const Case cases[] = {
        {0, true, "dark"},  {1, false, "light"}, {2, false, "oled"}, {3, false, "dark"},
        {3, true, "light"}, {4, true, "dark"},   {-1, true, "dark"}, {99, false, "dark"},
    };
    for (const Case& c : cases) {
        desktopLight = c.desktopLight;
        EXPECT_EQ(themeForColorThemeSetting(c.setting).id, c.id) << c.setting << " light=" << c.desktopLight;
    }
    setSystemAppearanceIsLight(nullptr);
    EXPECT_EQ(resolveSystemTheme().id, "dark");
}

TEST_F(Colors, ForegroundResolution) {
    PaletteOverrides nine{};
    nine[9] = RGB{1, 2, 3};
    PaletteOverrides sevenAndNine = nine;
    sevenAndNine[7] = RGB{40, 50, 60};
    // A ColorContext holds the palette overrides, the dynamic foreground and the dynamic
    // background in that order; a null context uses none of them.
    const ColorContext overrides{&nine, {}, {}};
    const ColorContext dynamic{nullptr, RGB{10, 20, 30}, {}};
    const ColorContext both{&sevenAndNine, RGB{10, 20, 30}, {}};

    struct Case {
        const char* what;
        TextAttrs attrs;
        const ColorContext* terminal;
        ColorRGBA want;
    };
    // A true colour wins outright; fg 7 is the default, where an override of entry 7 beats the
    // dynamic fg, which beats the base foreground; bold turns 0 to 7 into 8 to 15 (the default
    // into 15) before overrides are looked up and leaves 8 and above alone; indices outside 0 to
    // 255 give the base foreground.
    const Case cases[] = {
        {"default fg", {}, nullptr, kBaseDefaultFG},
        {"default fg, not cache entry 7", cell(7), &overrides, kBaseDefaultFG},
        {"dynamic fg", cell(7), &dynamic, rgb255(10, 20, 30)},
        {"override of 7 wins over the dynamic fg", cell(7), &both, rgb255(40, 50, 60)},
        {"bold default fg is bright white", cell(7, 0, true), &dynamic, paletteColor(15)},
        {"bold brightens", cell(1, 0, true), nullptr, paletteColor(9)},
        {"override of the bright key", cell(1, 0, true), &overrides, rgb255(1, 2, 3)},
        {"override of 9 used by plain 9", cell(9), &overrides, rgb255(1, 2, 3)},
        {"bold leaves 8 and above", cell(12, 0, true), nullptr, paletteColor(12)},
        {"palette 196", cell(196), nullptr, {1, 0, 0, 1}},
        {"true colour wins", cell(1, 0, true, RGB{255, 0, 128}), &overrides, rgb255(255, 0, 128)},
        {"out of range", cell(300), &overrides, kBaseDefaultFG},
        {"negative", cell(-5), nullptr, kBaseDefaultFG},
    };
    for (const Case& c : cases) EXPECT_TRUE(sameColor(fgColor(c.attrs, c.terminal), c.want)) << c.what;

    PaletteOverrides one{};
    one[1] = RGB{9, 9, 9};
    const ColorContext overrideOfOne{&one, {}, {}};
    // Once bold moves 1 to 9, the override of 1 is not consulted, so plain palette 9 comes back.
    EXPECT_EQ(fgColor(cell(1, 0, true), &overrideOfOne), paletteColor(9));
}

TEST_F(Colors, BackgroundResolution) {
    PaletteOverrides zero{};
    zero[0] = RGB{1, 2, 3};
    const ColorContext dynamic{nullptr, {}, RGB{10, 20, 30}};
    const ColorContext overrideZero{&zero, {}, RGB{10, 20, 30}};

    struct Case {
        const char* what;
        TextAttrs attrs;
        const ColorContext* terminal;
        ColorRGBA want;
    };
    // For the background a true colour wins; bg 0 is the default, where an override of entry 0
    // beats the dynamic bg, which beats the base background; bold changes nothing, and
    // out-of-range or negative indices give the base background.
    const Case cases[] = {
        {"default bg", {}, nullptr, kBaseDefaultBG},
        {"default bg, not cache entry 0", cell(7, 0), nullptr, kBaseDefaultBG},
        {"dynamic bg", cell(7, 0), &dynamic, rgb255(10, 20, 30)},
        {"override of 0 wins", cell(7, 0), &overrideZero, rgb255(1, 2, 3)},
        {"bold plays no part", cell(7, 1, true), nullptr, paletteColor(1)},
        {"grey ramp", cell(7, 244), nullptr, grey(128 / 255.0)},
        {"true colour", cell(7, 3, false, {}, RGB{0, 255, 0}), &overrideZero, {0, 1, 0, 1}},
        {"out of range", cell(7, 256), &dynamic, kBaseDefaultBG},
        {"negative", cell(7, -1), nullptr, kBaseDefaultBG},
    };
    for (const Case& c : cases) EXPECT_TRUE(sameColor(bgColor(c.attrs, c.terminal), c.want)) << c.what;

    // The resolvers read the palette the terminal is drawn with.
    applyTheme(TerminalTheme::light());
    const Palette light = activePalette();
    // The fourth field is the palette the terminal is drawn with; given the light one, entry 7 and
    // both defaults come from it instead of the base table.
    const ColorContext drawnLight{nullptr, {}, {}, &light};
    EXPECT_TRUE(sameColor(bgColor(cell(7, 7), &drawnLight), {0.4, 0.4, 0.42, 1}));
    EXPECT_EQ(bgColor({}, &drawnLight), TerminalTheme::light().defaultBG);
    EXPECT_EQ(fgColor({}, &drawnLight), TerminalTheme::light().defaultFG);
    EXPECT_EQ(fgColor({}), kBaseDefaultFG) << "without a palette, the base one";
}
