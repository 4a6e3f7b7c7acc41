#pragma once

#include "theme/UiPalette.h"

#include <QPalette>
#include <QString>

// One look for everything Qt draws for us: the application's palette follows the active theme, so
// that tooltips, menus (the tray menu too), the file and print dialogs and any message box match
// the bars and panels, all drawn by the one style.
//
// There is no application style sheet: in Qt 6.4 a style sheet on the application keeps a later
// palette from reaching the widgets that exist, and setting it again polishes every widget anew and
// drops the palettes views gave themselves. The colours all come through the palette.
namespace theme {

QPalette applicationPalette(const UiPalette& palette);

// Sets the palette (and the tooltips') for the active theme and again on every change of theme. It
// also keeps track of the desktop's own theme, which the application palette no longer shows once
// ours is set: a palette set by someone else (the platform, on a change of the desktop's theme) is
// read as the desktop's and ours is put back. Installing twice does nothing.
void installApplicationStyle();

} // namespace theme
