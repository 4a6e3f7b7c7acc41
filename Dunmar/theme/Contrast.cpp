/*
 * Implements WCAG 2 relative luminance and contrast ratio, source-over compositing of
 * straight-alpha colours, and a loop that darkens a fill until ink on it reaches a ratio.
 */
#include "theme/Contrast.h"

#include <algorithm>
#include <cmath>

namespace contrast {
namespace {

// This converts an sRGB channel to linear light using the standard piecewise curve.
double linear(double channel) {
    const double c = std::clamp(channel, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

ColorRGBA over(const ColorRGBA& top, const ColorRGBA& under) {
    const double a = std::clamp(top.a, 0.0, 1.0);
    const double b = std::clamp(under.a, 0.0, 1.0);
    const double out = a + b * (1 - a);
    // When both layers are fully transparent, transparent black is returned, which also avoids
    // dividing by zero.
    if (out <= 0) return {0, 0, 0, 0};
    // For example, red at alpha 0.5 over opaque white gives out = 1, r = 1, and g = b = 0.5.
    auto mix = [&](double t, double u) { return (t * a + u * b * (1 - a)) / out; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), out};
}

double relativeLuminance(const ColorRGBA& color) {
    return 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
}

double ratio(const ColorRGBA& foreground, const ColorRGBA& background) {
    ColorRGBA ground = background;
    ground.a = 1;
    const double fg = relativeLuminance(over(foreground, ground));
    const double bg = relativeLuminance(ground);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(fg, bg) + 0.05) / (std::min(fg, bg) + 0.05);
}

ColorRGBA darkenedFor(const ColorRGBA& fill, const ColorRGBA& ink, const ColorRGBA& ground, double need) {
    ColorRGBA shade = fill;
    // Each step scales the channels by 0.97. After at most 100 steps the fill has fallen to about
    // 0.048 of its value, and it is returned even if need is still unmet.
    for (int step = 0; step < 100 && ratio(ink, over(shade, ground)) < need; ++step) {
        shade.r *= 0.97;
        shade.g *= 0.97;
        shade.b *= 0.97;
    }
    return shade;
}

} // namespace contrast
