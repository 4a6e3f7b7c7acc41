#include "theme/TerminalTheme.h"

#include "theme/ThemeColors.h"

#include <utility>

namespace {

std::vector<ColorRGB> baseAnsiVector() {
    const auto& base = baseAnsiColors();
    return {base.begin(), base.end()};
}

std::function<bool()>& systemAppearanceQuery() {
    static std::function<bool()> query;
    return query;
}

} // namespace

const TerminalTheme& TerminalTheme::dark() {
    static const TerminalTheme theme{
        "dark",           kBaseDefaultBG,   kBaseDefaultFG,           0.28, kBaseSelectionColor,
        kBaseCursorColor, baseAnsiVector(), VisualMaterial::hudWindow};
    return theme;
}

const TerminalTheme& TerminalTheme::light() {
    // Colours of their own: the dark theme's greens, yellows and cyans are light colours that vanish
    // on a light ground (`git status` would be unreadable). Each of these reads at 3 : 1 or better on
    // the light ground; the bright ones stay a step lighter or more vivid than their plain ones.
    static const TerminalTheme theme{"light",
                                     {0.96, 0.96, 0.97, 1},
                                     {0.1, 0.1, 0.13, 1},
                                     0.15,
                                     {0.2, 0.4, 0.8, 0.3},
                                     {0.2, 0.4, 0.8, 1},
                                     {
                                         {0.05, 0.05, 0.05}, // black
                                         {0.72, 0.1, 0.1},   // red
                                         {0.1, 0.47, 0.1},   // green
                                         {0.5, 0.38, 0.0},   // yellow
                                         {0.15, 0.3, 0.75},  // blue
                                         {0.6, 0.15, 0.6},   // magenta
                                         {0.0, 0.43, 0.48},  // cyan
                                         {0.4, 0.4, 0.42},   // white
                                         {0.45, 0.45, 0.45}, // bright black
                                         {0.85, 0.22, 0.2},  // bright red
                                         {0.2, 0.56, 0.12},  // bright green
                                         {0.62, 0.48, 0.0},  // bright yellow
                                         {0.3, 0.42, 0.92},  // bright blue
                                         {0.76, 0.22, 0.76}, // bright magenta
                                         {0.0, 0.53, 0.58},  // bright cyan
                                         {0.15, 0.15, 0.18}, // bright white
                                     },
                                     VisualMaterial::sheet};
    return theme;
}

const TerminalTheme& TerminalTheme::oledBlack() {
    static const TerminalTheme theme{"oled",
                                     {0, 0, 0, 1},
                                     {0.9, 0.9, 0.9, 1},
                                     0.98,
                                     kBaseSelectionColor,
                                     kBaseCursorColor,
                                     baseAnsiVector(),
                                     VisualMaterial::underWindowBackground};
    return theme;
}

void setSystemAppearanceIsLight(std::function<bool()> query) {
    systemAppearanceQuery() = std::move(query);
}

bool systemAppearanceIsLight() {
    const auto& query = systemAppearanceQuery();
    return query && query();
}

const TerminalTheme& resolveSystemTheme() {
    return systemAppearanceIsLight() ? TerminalTheme::light() : TerminalTheme::dark();
}

const TerminalTheme& themeForColorThemeSetting(std::int64_t colorTheme) {
    switch (colorTheme) {
    case 1:
        return TerminalTheme::light();
    case 2:
        return TerminalTheme::oledBlack();
    case 3:
        return resolveSystemTheme();
    default:
        return TerminalTheme::dark();
    }
}
