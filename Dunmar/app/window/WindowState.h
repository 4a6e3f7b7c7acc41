#pragma once

#include <QtGlobal>
#include <optional>

// What the rest of the program may ask of the window without reaching its controller: whether it
// is shown and has the keyboard, where it hangs, how long ago it went, how opaque it is, and whether
// the user is dragging its edge. The window's controller answers; the tabs and panes read it.
class WindowState {
public:
    virtual ~WindowState() = default;

    virtual bool isWindowVisible() const = 0;
    // The window is the active one (it has the keyboard).
    virtual bool isWindowKey() const = 0;
    // It floats freely rather than hanging under the tray icon.
    virtual bool isDetached() const = 0;
    // Seconds since the window was last hidden, or nothing when it never was.
    virtual std::optional<double> secondsSinceLastHide() const = 0;
    virtual qreal windowAlpha() const = 0;
    // False while the window sits on another virtual desktop than the one shown.
    virtual bool isWindowOnCurrentDesktop() const = 0;
    // The user is dragging the window's edge.
    virtual bool isUserResizingWindow() const = 0;
};
