#pragma once

#include "engine/Rgb.h"
#include "engine/TextAttrs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The terminal's palette: the 16-colour base table, the 256-colour palette rule, the palette a
// terminal is drawn with, and the resolution of a cell's foreground and background. The themes that
// choose the colours live with the views (theme/): they make a Palette and hand it to each view.

// A drawn colour: components from 0 to 1.
struct ColorRGBA {
    double r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const ColorRGBA&, const ColorRGBA&) = default;
};

// A palette entry of a theme: components from 0 to 1, always opaque.
struct ColorRGB {
    double r = 0, g = 0, b = 0;
    friend bool operator==(const ColorRGB&, const ColorRGB&) = default;
};

// 8-bit components become 0..1 by dividing by 255; such colours are opaque.
ColorRGBA colorFromRgb8(RGB c);
ColorRGBA colorFromRgb(const ColorRGB& c, double alpha = 1.0);

// The base colours of palette indices 0-15, and the default colours of the base palette.
inline constexpr ColorRGBA kBaseDefaultBG{0.11, 0.11, 0.13, 1};
inline constexpr ColorRGBA kBaseDefaultFG{0.85, 0.85, 0.85, 1};
const std::array<ColorRGB, 16>& baseAnsiColors();

// The colour of a palette index under the base table: 0-15 the table, 16-231 the 6x6x6 cube, 232-255
// the grey ramp. Any other index (negative ones included) gives kBaseDefaultFG. No theme changes it,
// so the colour queries of the shell always see the base table.
ColorRGBA paletteColor(std::int64_t index);

// The colours a terminal is drawn with: the default colours and the colour of every palette index,
// resolved once so that drawing a cell is a lookup, not a computation.
struct Palette {
    ColorRGBA defaultFG = kBaseDefaultFG; // default cell foreground (index 7 without bold), the fallback
    ColorRGBA defaultBG = kBaseDefaultBG; // default cell background (index 0 without an override)
    std::array<ColorRGBA, 256> colors;

    // The base palette: the base table and its default colours.
    Palette();
    // The given default colours and colours of indices 0 .. ansi.size() - 1; the palette rule for
    // the rest.
    Palette(const ColorRGBA& defaultFG, const ColorRGBA& defaultBG, const std::vector<ColorRGB>& ansi);

    friend bool operator==(const Palette&, const Palette&) = default;
};

// The palette entries a shell replaced (OSC 4), by index; an empty slot keeps the palette's colour.
using PaletteOverrides = std::array<std::optional<RGB>, 256>;

// What resolving a cell's colours needs of its terminal: the palette entries and default colours
// that the shell replaced, and the palette the terminal is drawn with (none: the base palette). It
// refers to the terminal's rather than copying them, so a view makes one per frame
// (Terminal::colorContext()) and must not keep it beyond the terminal.
struct ColorContext {
    const PaletteOverrides* paletteOverrides = nullptr;
    std::optional<RGB> dynamicFG;
    std::optional<RGB> dynamicBG;
    const Palette* palette = nullptr;
};

// A cell's colours through true colour, bold-bright, the terminal's overrides (when one is given),
// the dynamic default colours and the palette. Inverse, dim, hidden and blinking are left to the
// drawing.
ColorRGBA fgColor(const TextAttrs& attrs, const ColorContext* terminal = nullptr);
ColorRGBA bgColor(const TextAttrs& attrs, const ColorContext* terminal = nullptr);
