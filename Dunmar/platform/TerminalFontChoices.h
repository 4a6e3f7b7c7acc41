#pragma once

#include <array>

// The terminal fonts Dunmar offers, in the order the font setting stores their index: the name the
// settings panel and the palette show, and the faces a pane draws it with.
namespace terminalfonts {

struct FontChoice {
    const char* name;         // as the user sees it: "JetBrains Mono"
    const char* fontName;     // the regular face: "JetBrains Mono Light"
    const char* boldFontName; // nullptr: bold text uses the system monospace font in bold
};

inline constexpr std::array<FontChoice, 4> kOffered{{
    {"Fira Code", "Fira Code", "FiraCode-Bold"},
    {"JetBrains Mono", "JetBrains Mono Light", nullptr},
    {"Monocraft", "Monocraft", nullptr},
    {"Iosevka Thin", "Iosevka Thin", nullptr},
}};

} // namespace terminalfonts
