/*
 * Turns cell attributes into drawn colours. A fixed 16-colour base table and a rule that computes
 * the rest of the 256 indices feed both paletteColor and every Palette, which resolves each index
 * once when it is built. fgColor and bgColor try, in order, a true colour, the shell's override
 * for the index, the dynamic default colour (index 7 without bold, or index 0), and then the
 * terminal's palette, or a shared base palette when none is given.
 */
#include "engine/Colors.h"

namespace {

constexpr std::array<ColorRGB, 16> kBaseAnsiColors = {{
    {0.0, 0.0, 0.0},    // black
    {0.8, 0.22, 0.22},  // red
    {0.22, 0.8, 0.22},  // green
    {0.8, 0.75, 0.22},  // yellow
    {0.35, 0.45, 0.8},  // blue
    {0.75, 0.25, 0.75}, // magenta
    {0.25, 0.75, 0.75}, // cyan
    {0.75, 0.75, 0.75}, // white
    {0.45, 0.45, 0.45}, // bright black
    {1.0, 0.35, 0.35},  // bright red
    {0.35, 1.0, 0.35},  // bright green
    {1.0, 1.0, 0.35},   // bright yellow
    {0.5, 0.55, 1.0},   // bright blue
    {1.0, 0.35, 1.0},   // bright magenta
    {0.35, 1.0, 1.0},   // bright cyan
    {1.0, 1.0, 1.0},    // bright white
}};

// Level 0 is black; the others step by 40 from 95, so 1 gives 95/255 and 5 gives 255/255 = 1.
constexpr double cubeLevel(std::uint64_t c) {
    return c == 0 ? 0.0 : double(c * 40 + 55) / 255.0;
}

// The palette rule over a given base table and fallback.
constexpr ColorRGBA paletteRule(std::int64_t index, const std::array<ColorRGB, 16>& base,
                                const ColorRGBA& fallback) {
    // Compared as unsigned: a negative index lands in the fallback.
    const auto u = static_cast<std::uint64_t>(index);
    if (u < 16) return {base[u].r, base[u].g, base[u].b, 1};
    if (u < 232) {
        // n packs red, green and blue as n = r*36 + g*6 + b; index 196 gives n = 180, so r = 5, g
        // = 0, b = 0, full red.
        const std::uint64_t n = u - 16;
        return {cubeLevel(n / 36), cubeLevel((n % 36) / 6), cubeLevel(n % 6), 1};
    }
    if (u < 256) {
        // Index 232 gives 8/255 and index 255 gives 238/255, so the ramp reaches neither black nor
        // white.
        const double grey = double((u - 232) * 10 + 8) / 255.0;
        return {grey, grey, grey, 1};
    }
    return fallback;
}

const Palette& basePalette() {
    // Built on the first call that has no palette of its own.
    static const Palette base;
    return base;
}

} // namespace

ColorRGBA colorFromRgb8(RGB c) {
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1};
}

ColorRGBA colorFromRgb(const ColorRGB& c, double alpha) {
    return {c.r, c.g, c.b, alpha};
}

const std::array<ColorRGB, 16>& baseAnsiColors() {
    return kBaseAnsiColors;
}

ColorRGBA paletteColor(std::int64_t index) {
    return paletteRule(index, kBaseAnsiColors, kBaseDefaultFG);
}

Palette::Palette() : Palette(kBaseDefaultFG, kBaseDefaultBG, {}) {}

Palette::Palette(const ColorRGBA& defaultFG, const ColorRGBA& defaultBG, const std::vector<ColorRGB>& ansi)
    : defaultFG(defaultFG), defaultBG(defaultBG) {
    // Entries past ansi.size() take the palette rule; ansi entries past index 255 are never read.
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = i < ansi.size() ? colorFromRgb(ansi[i]) : paletteColor(std::int64_t(i));
}

namespace {
const std::optional<RGB>& overrideFor(const ColorContext* terminal, std::int64_t index) {
    // A static empty optional, so that the miss paths can also return a reference.
    static const std::optional<RGB> none;
    if (!terminal || !terminal->paletteOverrides || index < 0 ||
        index >= static_cast<std::int64_t>(terminal->paletteOverrides->size())) {
        return none;
    }
    return (*terminal->paletteOverrides)[static_cast<std::size_t>(index)];
}
} // namespace

ColorRGBA fgColor(const TextAttrs& attrs, const ColorContext* terminal) {
    if (attrs.fgRGB) return colorFromRgb8(*attrs.fgRGB);
    const Palette& palette = terminal && terminal->palette ? *terminal->palette : basePalette();
    // Bold brightens the eight basic colours, for the overrides as well as for the palette.
    const std::int64_t key = attrs.bold && attrs.fg < 8 ? attrs.fg + 8 : attrs.fg;
    if (const auto& over = overrideFor(terminal, key)) return colorFromRgb8(*over);
    // Bold 7 gives key 15 and so skips the dynamic default colour.
    if (attrs.fg == 7 && !attrs.bold) {
        if (terminal && terminal->dynamicFG) return colorFromRgb8(*terminal->dynamicFG);
        return palette.defaultFG;
    }
    if (key >= 0 && key < 256) return palette.colors[static_cast<std::size_t>(key)];
    return palette.defaultFG;
}

ColorRGBA bgColor(const TextAttrs& attrs, const ColorContext* terminal) {
    if (attrs.bgRGB) return colorFromRgb8(*attrs.bgRGB);
    const Palette& palette = terminal && terminal->palette ? *terminal->palette : basePalette();
    // The background has no bold brightening: the override is looked up under the index itself.
    if (const auto& over = overrideFor(terminal, attrs.bg)) return colorFromRgb8(*over);
    if (attrs.bg == 0) {
        if (terminal && terminal->dynamicBG) return colorFromRgb8(*terminal->dynamicBG);
        return palette.defaultBG;
    }
    if (attrs.bg >= 0 && attrs.bg < 256) return palette.colors[static_cast<std::size_t>(attrs.bg)];
    return palette.defaultBG;
}
