// The palettes themselves: every ink of every theme reaches its contrast on every surface it can be
// drawn on, hover fills included; and the measure is WCAG's.
#include "theme/UiPalette.h"

#include "theme/Contrast.h"
#include "theme/TerminalTheme.h"
#include "theme/ThemeColors.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr UiTheme kThemes[] = {UiTheme::dark, UiTheme::light, UiTheme::oled};

// The grounds things stand on: each base over the window, bare and under each overlay.
std::vector<std::pair<std::string, ColorRGBA>> grounds(const UiPalette& p) {
    const ColorRGBA window = p[UiRole::window];
    std::vector<std::pair<std::string, ColorRGBA>> out;
    for (UiRole base : {UiRole::window, UiRole::content, UiRole::bar, UiRole::panel, UiRole::sheet}) {
        const ColorRGBA ground = base == UiRole::window ? window : contrast::over(p[base], window);
        out.emplace_back(std::string(uiRoleName(base)), ground);
        for (UiRole overlay : {UiRole::raised, UiRole::field, UiRole::control, UiRole::controlHover})
            out.emplace_back(std::string(uiRoleName(base)) + "+" + std::string(uiRoleName(overlay)),
                             contrast::over(p[overlay], ground));
    }
    return out;
}

} // namespace

TEST(Contrast, MeasuresAsWcagDoes) {
    const ColorRGBA black{0, 0, 0, 1}, white{1, 1, 1, 1};
    EXPECT_NEAR(contrast::ratio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(contrast::ratio(white, white), 1.0, 1e-9);
    EXPECT_NEAR(contrast::ratio(white, black), 21.0, 1e-9) << "the order does not matter";
    // #777777 on white is the classic borderline grey: 4.48 : 1.
    const double grey = 0x77 / 255.0;
    EXPECT_NEAR(contrast::ratio({grey, grey, grey, 1}, white), 4.48, 0.01);
    // A translucent ink counts as what it shows: white at half opacity on black is mid-grey.
    const ColorRGBA halfWhite{1, 1, 1, 0.5};
    EXPECT_NEAR(contrast::ratio(halfWhite, black), contrast::ratio({0.5, 0.5, 0.5, 1}, black), 1e-9);
    const ColorRGBA laid = contrast::over({1, 0, 0, 0.25}, {0, 0, 1, 1});
    EXPECT_NEAR(laid.r, 0.25, 1e-9);
    EXPECT_NEAR(laid.b, 0.75, 1e-9);
    EXPECT_NEAR(laid.a, 1.0, 1e-9);
}

TEST(UiPalette, EveryInkReadsOnEverySurfaceOfItsTheme) {
    const struct {
        UiRole ink;
        double need;
    } inks[] = {
        {UiRole::text, contrast::kText},    {UiRole::secondaryText, contrast::kText},
        {UiRole::accent, contrast::kText},  {UiRole::blue, contrast::kText},
        {UiRole::green, contrast::kText},   {UiRole::orange, contrast::kText},
        {UiRole::red, contrast::kText},     {UiRole::teal, contrast::kText},
        {UiRole::purple, contrast::kText},  {UiRole::yellow, contrast::kText},
        {UiRole::icon, contrast::kGraphic}, {UiRole::outline, contrast::kGraphic},
    };
    for (UiTheme theme : kThemes) {
        const UiPalette& p = uiPalette(theme);
        for (const auto& [name, ground] : grounds(p))
            for (const auto& ink : inks)
                EXPECT_GE(contrast::ratio(p[ink.ink], ground), ink.need)
                    << uiThemeName(theme) << ": " << uiRoleName(ink.ink) << " on " << name;
    }
}

TEST(UiPalette, TextOnFilledControlsReads) {
    for (UiTheme theme : kThemes) {
        const UiPalette& p = uiPalette(theme);
        const ColorRGBA sheet = contrast::over(p[UiRole::sheet], p[UiRole::window]);
        const struct {
            UiRole ink, fill;
        } pairs[] = {{UiRole::onAccent, UiRole::accentFill},
                     {UiRole::onAccent, UiRole::accentFillHover},
                     {UiRole::onDanger, UiRole::dangerFill},
                     {UiRole::text, UiRole::selection}};
        for (const auto& pair : pairs)
            EXPECT_GE(contrast::ratio(p[pair.ink], contrast::over(p[pair.fill], sheet)), contrast::kText)
                << uiThemeName(theme) << ": " << uiRoleName(pair.ink) << " on " << uiRoleName(pair.fill);
    }
}

TEST(UiPalette, TheSettingPicksTheThemeAndSystemFollowsTheDesktop) {
    EXPECT_EQ(uiThemeForColorThemeSetting(0), UiTheme::dark);
    EXPECT_EQ(uiThemeForColorThemeSetting(1), UiTheme::light);
    EXPECT_EQ(uiThemeForColorThemeSetting(2), UiTheme::oled);
    EXPECT_EQ(uiThemeForColorThemeSetting(9), UiTheme::dark);
    EXPECT_EQ(uiThemeForColorThemeSetting(-1), UiTheme::dark);
    bool desktopLight = true;
    setSystemAppearanceIsLight([&] { return desktopLight; });
    EXPECT_EQ(uiThemeForColorThemeSetting(3), UiTheme::light);
    desktopLight = false;
    EXPECT_EQ(uiThemeForColorThemeSetting(3), UiTheme::dark);
    setSystemAppearanceIsLight(nullptr);
}

TEST(UiPalette, LightThemesAreLight) {
    for (UiTheme theme : kThemes) {
        const UiPalette& p = uiPalette(theme);
        EXPECT_EQ(p.theme, theme);
        EXPECT_EQ(p.light, contrast::relativeLuminance(p[UiRole::window]) > 0.5) << uiThemeName(theme);
    }
}

// The sixteen terminal colours, plain and bright, read on the ground of the theme they belong to:
// its default background and the background the view draws over the window. Black on a dark theme
// is the one exception: programs use it as that theme's own ground (a black background), and the
// dark themes keep their colours as they have always been.
TEST(UiPalette, EveryTerminalColourReadsOnItsThemesGround) {
    const struct {
        const TerminalTheme& terminal;
        UiTheme ui;
    } themes[] = {{TerminalTheme::dark(), UiTheme::dark},
                  {TerminalTheme::light(), UiTheme::light},
                  {TerminalTheme::oledBlack(), UiTheme::oled}};
    for (const auto& theme : themes) {
        applyTheme(theme.terminal);
        const ColorRGBA drawn = contrast::over(kTerminalBackground, uiPalette(theme.ui)[UiRole::window]);
        const bool dark = contrast::relativeLuminance(theme.terminal.defaultBG) < 0.5;
        ASSERT_EQ(theme.terminal.ansiColors.size(), 16u) << theme.terminal.id;
        for (std::size_t i = dark ? 1 : 0; i < 16; ++i) {
            const ColorRGBA ink = colorFromRgb(theme.terminal.ansiColors[i]);
            for (const ColorRGBA& ground : {theme.terminal.defaultBG, drawn})
                EXPECT_GE(contrast::ratio(ink, ground), contrast::kGraphic)
                    << theme.terminal.id << ": colour " << i << " on " << ground.r;
        }
    }
    initColorGlobals();
}
