#pragma once

#include "engine/Colors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The colours of the interface around the terminal (bars, panels, sheets, menus), by role, for each
// colour theme. Views name a role, never a colour, so that every view follows a change of theme
// and every text stays readable on what is behind it.
//
// Surfaces are what things are drawn on; a translucent surface is laid over the one it sits on.
// Inks are drawn on surfaces: text and the coloured inks reach 4.5 : 1 on every surface of their
// theme (hover fills included), icons and control outlines 3 : 1 (see theme/Contrast.h).

enum class UiTheme : std::uint8_t { dark, light, oled };

enum class UiRole : std::uint8_t {
    clear, // nothing drawn

    // Surfaces.
    window,         // the window's material behind everything, opaque
    content,        // the terminal's background over the window; editors and previews lie on it
    bar,            // the header and footer bars, over the window
    panel,          // side panels and the settings panel
    raised,         // rows and cards inside a panel, over it
    field,          // text fields
    sheet,          // alerts, popovers, the palette, toasts, menus and tooltips
    control,        // a button's fill at rest
    controlHover,   // a button's fill under the pointer
    controlPressed, // a button's fill while pressed
    accentFill,     // the default button and a chosen item
    accentFillHover,
    dangerFill, // a destructive control under the pointer (close, quit)
    selection,  // selected text in fields
    scrim,      // dims the window behind a sheet
    shadow,     // drop shadows

    // Lines.
    separator, // between areas; decoration, no contrast asked of it
    outline,   // the edge of a control, which must be seen

    // Inks.
    text,          // primary text
    secondaryText, // labels, hints, details
    disabledText,  // controls that cannot be used now (asked no contrast)
    icon,          // symbols and glyphs at rest
    onAccent,      // text and symbols on accentFill
    onDanger,      // text and symbols on dangerFill
    accent,        // chosen things, links, the cursor
    blue,
    green, // success, additions
    orange, // warnings, changes
    red,    // errors, deletions, destructive answers
    teal,
    purple,
    yellow,

    count
};

inline constexpr std::size_t kUiRoleCount = static_cast<std::size_t>(UiRole::count);

struct UiPalette {
    UiTheme theme = UiTheme::dark;
    bool light = false; // a light surface with dark inks
    std::array<ColorRGBA, kUiRoleCount> colors{};

    const ColorRGBA& operator[](UiRole role) const { return colors[static_cast<std::size_t>(role)]; }
};

// The palette of a theme; built once and shared.
const UiPalette& uiPalette(UiTheme theme);

// The theme of the colorTheme setting: 0 dark, 1 light, 2 OLED black, 3 the desktop's (light or
// dark, by systemAppearanceIsLight), any other value dark.
UiTheme uiThemeForColorThemeSetting(std::int64_t colorTheme);

// The role's name as written in code ("secondaryText"), for messages.
std::string_view uiRoleName(UiRole role);
std::string_view uiThemeName(UiTheme theme);
