#pragma once

#include "theme/UiPalette.h"

#include <QPalette>
#include <QString>

// One look for everything Qt draws for us: the application's palette and style sheet follow the
// active theme, so that tooltips, menus (the tray menu too), the file and print dialogs and any
// message box match the bars and panels.
namespace theme {

QPalette applicationPalette(const UiPalette& palette);
// The menus' and tooltips' shapes, in the colours of the application palette.
QString applicationStyleSheet();

// Sets both for the active theme, the palette again on every change of theme. To be called before
// any view exists: the style sheet, once set, is not set again. It also keeps track of the
// desktop's own theme, which the application palette no longer shows once ours is set: a palette
// set by someone else (the platform, on a change of the desktop's theme) is read as the desktop's
// and ours is put back. Installing twice does nothing.
void installApplicationStyle();

} // namespace theme
