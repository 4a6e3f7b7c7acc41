#pragma once

#include "engine/Colors.h"

// How readable one colour is on another, by the relative luminance and contrast ratio of WCAG 2.
// Colours are sRGB with components from 0 to 1; a colour with alpha is first laid over what is
// behind it, as the screen shows it.
namespace contrast {

// What a colour must reach against what is behind it: text 4.5 : 1, the shapes of icons and the
// outlines of controls 3 : 1.
inline constexpr double kText = 4.5;
inline constexpr double kGraphic = 3.0;

// `top` drawn over `under` with top's alpha; the result takes the alpha of both layers together.
ColorRGBA over(const ColorRGBA& top, const ColorRGBA& under);

// Relative luminance of the colour's components (alpha is not looked at), from 0 (black) to 1.
double relativeLuminance(const ColorRGBA& color);

// The contrast ratio, from 1 to 21, of `foreground` laid over `background`. The background is taken
// as opaque: a translucent one must be laid over what is behind it first.
double ratio(const ColorRGBA& foreground, const ColorRGBA& background);

// `fill` darkened, keeping its hue, just enough for `ink` on it (laid over `ground`) to reach
// `need`; as it is when it already does.
ColorRGBA darkenedFor(const ColorRGBA& fill, const ColorRGBA& ink, const ColorRGBA& ground, double need);

} // namespace contrast
