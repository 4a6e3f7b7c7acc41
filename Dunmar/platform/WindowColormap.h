#pragma once

// Every window of the program uses the screen's own colormap.
//
// Qt's xcb platform gives each window a colormap it creates for the window's visual, one shared by
// all windows of the process, even for the screen's own visual. The screen's pixels are right, but
// a screenshot taken with the X tools (xwd reads the screen window by window, through each window's
// colormap, as soon as one differs from the screen's) shows a window of ours that lies wholly inside
// another window of ours as black: a file dialog, a menu or a tooltip over the drop-down window
// comes out as a black box. A window on the screen's visual needs no colormap of its own, so each
// one is switched to the screen's default colormap as soon as it exists, as other X programs have
// it; a window on another visual (a translucent one) keeps Qt's, the only one it can have.
namespace x11 {

// Watches the whole application from now on: every window created later is switched as it is
// created, and the windows that exist already are switched at once. Does nothing outside an X11
// session; calling it again does nothing more.
void useScreenColormapForAllWindows();

} // namespace x11
