#pragma once

class QWidget;

// Qt keeps two records of which window has the keyboard: the desktop's focus window, and the
// widgets' active window. Hiding the window clears the second at once, while the first waits for
// the desktop's word (and Qt holds a lost focus back for 0.4 s in case it returns). Shown again
// within that time, the desktop's focus comes back to a window Qt never let go of, so the widgets'
// record is never set again: keys still reach the window, but it counts as inactive (no double
// Control, no focused cursor) until the keyboard goes elsewhere and comes back. Called once the
// window is on the screen, this puts the widgets' record back in step with the focus window.
void bringActiveWindowInStep(QWidget* window);
