/*
 * Builds the interface palette of each theme as a table indexed by role. make() marks the
 * palette's theme and lightness, sets the clear role to transparent and then writes a list of
 * entries. The dark and OLED palettes share one list of inks and differ only in their surfaces.
 * The light palette gives all its colours in one list. uiPalette builds each palette once and
 * hands out references to it. The file also maps the colorTheme setting to a theme and gives names
 * for messages.
 */
#include "theme/UiPalette.h"

#include "theme/TerminalTheme.h"

#include <iterator>
#include <utility>
#include <vector>

namespace {

// A neutral grey: the same level in all three channels.
constexpr ColorRGBA grey(double level, double alpha = 1.0) {
    return {level, level, level, alpha};
}

// Takes the three low bytes as red, green and blue over 255: 0xFF8000 gives r 1.0, g 128/255 ≈
// 0.502, b 0.
constexpr ColorRGBA hex(std::uint32_t rgb, double alpha = 1.0) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

using Entry = std::pair<UiRole, ColorRGBA>;

// Entries are written in order, so a later entry for the same role overrides an earlier one; roles
// that are not listed keep whatever they held.
void set(UiPalette& palette, const std::vector<Entry>& entries) {
    for (const auto& [role, color] : entries) palette.colors[static_cast<std::size_t>(role)] = color;
}

UiPalette make(UiTheme theme, bool light, const std::vector<Entry>& entries) {
    UiPalette palette;
    palette.theme = theme;
    palette.light = light;
    // clear is set to transparent before the entries are written, so it holds that value unless an
    // entry names it.
    palette.colors[static_cast<std::size_t>(UiRole::clear)] = {0, 0, 0, 0};
    set(palette, entries);
    return palette;
}

// The inks of the dark themes: light text, and hues light enough for 4.5 : 1 on the lightest
// dark surface (a sheet under a hover fill).
const std::vector<Entry>& darkInks() {
    // Built once and returned by reference; the dark and OLED palettes both start from it.
    static const std::vector<Entry> inks{
        {UiRole::separator, grey(1.0, 0.09)},
        {UiRole::outline, grey(0.52)},
        {UiRole::text, grey(0.93)},
        {UiRole::secondaryText, grey(0.70)},
        {UiRole::disabledText, grey(0.45)},
        {UiRole::icon, grey(0.62)},
        {UiRole::onAccent, grey(1.0)},
        {UiRole::onDanger, grey(1.0)},
        {UiRole::accent, hex(0x6AAEFF)},
        {UiRole::blue, hex(0x6AAEFF)},
        {UiRole::green, hex(0x5FD37A)},
        {UiRole::orange, hex(0xF5A54A)},
        {UiRole::red, hex(0xFF8A82)},
        {UiRole::teal, hex(0x4FD1D9)},
        {UiRole::purple, hex(0xD49AF0)},
        {UiRole::yellow, hex(0xF2D15C)},
        {UiRole::raised, grey(1.0, 0.05)},
        {UiRole::field, grey(1.0, 0.08)},
        {UiRole::control, grey(1.0, 0.06)},
        {UiRole::controlHover, grey(1.0, 0.11)},
        {UiRole::controlPressed, grey(1.0, 0.18)},
        {UiRole::accentFill, hex(0x2F6FD6)},
        {UiRole::accentFillHover, hex(0x2763C8)},
        {UiRole::dangerFill, hex(0xC62828)},
        {UiRole::selection, {0.3, 0.5, 0.8, 0.45}},
        {UiRole::scrim, grey(0.0, 0.5)},
        {UiRole::shadow, grey(0.0, 0.6)},
    };
    return inks;
}

UiPalette buildDark() {
    // The surfaces are written after the shared inks, so a role named in both lists would take the
    // surface value.
    UiPalette p = make(UiTheme::dark, false, darkInks());
    set(p, {
                              {UiRole::window, {0.11, 0.11, 0.13, 1}},
                              {UiRole::content, {0.05, 0.05, 0.08, 0.28}},
                              {UiRole::bar, grey(0.0, 0.30)},
                              {UiRole::panel, {0.085, 0.085, 0.10, 0.98}},
                              {UiRole::sheet, {0.13, 0.13, 0.15, 0.98}},
                          });
    return p;
}

UiPalette buildOled() {
    // The same inks as dark, but with black and near-black surfaces.
    UiPalette p = make(UiTheme::oled, false, darkInks());
    set(p, {
                              {UiRole::window, {0.0, 0.0, 0.0, 1}},
                              {UiRole::content, {0.0, 0.0, 0.0, 0.99}},
                              {UiRole::bar, grey(1.0, 0.04)},
                              {UiRole::panel, {0.03, 0.03, 0.035, 0.98}},
                              {UiRole::sheet, {0.08, 0.08, 0.09, 0.98}},
                          });
    return p;
}

// Dark inks on light surfaces; the hues are dark enough for 4.5 : 1 on the window under a hover
// fill, the darkest light surface.
UiPalette buildLight() {
    // Every role of the light palette is in this single list, so none comes from darkInks.
    return make(UiTheme::light, true,
                {
                    {UiRole::window, {0.925, 0.925, 0.94, 1}},
                    {UiRole::content, {0.94, 0.94, 0.96, 0.95}},
                    {UiRole::bar, grey(1.0, 0.55)},
                    {UiRole::panel, {0.975, 0.975, 0.98, 0.98}},
                    {UiRole::raised, grey(0.0, 0.04)},
                    {UiRole::field, grey(0.0, 0.06)},
                    {UiRole::sheet, {0.985, 0.985, 0.99, 0.98}},
                    {UiRole::control, grey(0.0, 0.05)},
                    {UiRole::controlHover, grey(0.0, 0.09)},
                    {UiRole::controlPressed, grey(0.0, 0.15)},
                    {UiRole::accentFill, hex(0x1A62C9)},
                    {UiRole::accentFillHover, hex(0x2370DA)},
                    {UiRole::dangerFill, hex(0xC62828)},
                    {UiRole::selection, {0.2, 0.4, 0.8, 0.25}},
                    {UiRole::scrim, grey(0.0, 0.25)},
                    {UiRole::shadow, grey(0.0, 0.25)},
                    {UiRole::separator, grey(0.0, 0.10)},
                    {UiRole::outline, {0.44, 0.44, 0.48, 1}},
                    {UiRole::text, {0.08, 0.08, 0.10, 1}},
                    {UiRole::secondaryText, {0.30, 0.30, 0.33, 1}},
                    {UiRole::disabledText, {0.56, 0.56, 0.60, 1}},
                    {UiRole::icon, {0.36, 0.36, 0.40, 1}},
                    {UiRole::onAccent, grey(1.0)},
                    {UiRole::onDanger, grey(1.0)},
                    {UiRole::accent, hex(0x0A52B0)},
                    {UiRole::blue, hex(0x0A52B0)},
                    {UiRole::green, hex(0x146A2C)},
                    {UiRole::orange, hex(0x964500)},
                    {UiRole::red, hex(0xAE1E25)},
                    {UiRole::teal, hex(0x00646C)},
                    {UiRole::purple, hex(0x82309F)},
                    {UiRole::yellow, hex(0x685000)},
                });
}

} // namespace

const UiPalette& uiPalette(UiTheme theme) {
    // All three palettes are built on the first call of any theme, and C++ makes that first
    // initialisation thread-safe; the references stay valid until the program ends.
    static const UiPalette dark = buildDark();
    static const UiPalette light = buildLight();
    static const UiPalette oled = buildOled();
    // dark breaks out to the final return, which also catches any value outside the enum.
    switch (theme) {
    case UiTheme::light:
        return light;
    case UiTheme::oled:
        return oled;
    case UiTheme::dark:
        break;
    }
    return dark;
}

UiTheme uiThemeForColorThemeSetting(std::int64_t colorTheme) {
    switch (colorTheme) {
    case 1:
        return UiTheme::light;
    case 2:
        return UiTheme::oled;
    case 3:
        // 3 is resolved when this is called; the returned theme does not change with the desktop
        // afterwards.
        return systemAppearanceIsLight() ? UiTheme::light : UiTheme::dark;
    // 0, negative values and anything above 3 all give dark.
    default:
        return UiTheme::dark;
    }
}

std::string_view uiRoleName(UiRole role) {
    static constexpr std::string_view names[] = {
        "clear",      "window",       "content",        "bar",        "panel",          "raised",
        "field",      "sheet",        "control",        "controlHover", "controlPressed", "accentFill",
        "accentFillHover", "dangerFill", "selection",   "scrim",      "shadow",         "separator",
        "outline",    "text",         "secondaryText",  "disabledText", "icon",         "onAccent",
        "onDanger",   "accent",       "blue",           "green",      "orange",         "red",
        "teal",       "purple",       "yellow"};
    // Ties the table's length to the role count, so a role added without a name fails to compile;
    // the order of the names is not checked.
    static_assert(std::size(names) == kUiRoleCount, "every role has its name");
    const auto i = static_cast<std::size_t>(role);
    // An index out of range, such as UiRole::count itself, gives "?".
    return i < kUiRoleCount ? names[i] : std::string_view("?");
}

std::string_view uiThemeName(UiTheme theme) {
    // The same shape as uiPalette: dark and any other value give "dark".
    switch (theme) {
    case UiTheme::light:
        return "light";
    case UiTheme::oled:
        return "oled";
    case UiTheme::dark:
        break;
    }
    return "dark";
}
