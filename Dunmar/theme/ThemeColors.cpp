/*
 * Holds the process-wide colours of the terminal views and applies a terminal theme to them. The
 * palette and the apply hook live in function-local statics; the exported globals start with the
 * dark values when the program starts. initColorGlobals puts every colour back to those values.
 * applyTheme rewrites the palette, the background, the selection, the cursor and activeTheme from
 * the theme, then runs the hook if one is set. kHyperlinkColor is only ever set at start and by
 * initColorGlobals.
 */
#include "theme/ThemeColors.h"

#include <utility>

namespace {

constexpr ColorRGBA kDarkTerminalBackground{0.05, 0.05, 0.08, 0.28};
constexpr ColorRGBA kLightTerminalBackground{0.94, 0.94, 0.96, 0.95};
constexpr ColorRGBA kOledTerminalBackground{0, 0, 0, 0.99};
constexpr ColorRGBA kBaseHyperlinkColor{0.4, 0.6, 1.0, 0.8};

// A function-local static is built on its first call, so using it does not depend on the order in
// which other files' globals are initialised.
Palette& terminalPalette() {
    static Palette palette;
    return palette;
}

std::function<void(const TerminalTheme&, const ThemeEditorColors&)>& applyThemeHook() {
    static std::function<void(const TerminalTheme&, const ThemeEditorColors&)> hook;
    return hook;
}

} // namespace

ColorRGBA kTerminalBackground = kDarkTerminalBackground;
ColorRGBA kSelectionColor = kBaseSelectionColor;
ColorRGBA kCursorColor = kBaseCursorColor;
ColorRGBA kHyperlinkColor = kBaseHyperlinkColor;
TerminalTheme activeTheme = TerminalTheme::dark();

const Palette& activePalette() {
    return terminalPalette();
}

void initColorGlobals() {
    terminalPalette() = Palette();
    kTerminalBackground = kDarkTerminalBackground;
    kSelectionColor = kBaseSelectionColor;
    kCursorColor = kBaseCursorColor;
    kHyperlinkColor = kBaseHyperlinkColor;
    activeTheme = TerminalTheme::dark();
}

void applyTheme(const TerminalTheme& theme) {
    // Copy first: the argument may be activeTheme itself.
    TerminalTheme applied = theme;
    // The palette is built from the copy, so it is right even when the argument is activeTheme
    // itself, which is overwritten further down.
    terminalPalette() = Palette(applied.defaultFG, applied.defaultBG, applied.ansiColors);
    // The background is chosen by id alone: "light", then "oled", and any other id, unknown ones
    // included, gets the dark background.
    if (applied.id == "light") {
        kTerminalBackground = kLightTerminalBackground;
    } else if (applied.id == "oled") {
        kTerminalBackground = kOledTerminalBackground;
    } else {
        kTerminalBackground = kDarkTerminalBackground;
    }
    kSelectionColor = applied.selectionColor;
    kCursorColor = applied.cursorColor;
    // The move comes last, after every field of `applied` has been read.
    activeTheme = std::move(applied);
    // An empty std::function tests false, so with no hook installed nothing further happens.
    if (const auto& hook = applyThemeHook()) {
        // highlightDark is true for every id but "light", so "oled" also gets dark syntax colours;
        // the hook sees the updated globals.
        hook(activeTheme, ThemeEditorColors{kTerminalBackground, activeTheme.defaultFG, activeTheme.id != "light"});
    }
}

void setApplyThemeHook(std::function<void(const TerminalTheme&, const ThemeEditorColors&)> hook) {
    applyThemeHook() = std::move(hook);
}
