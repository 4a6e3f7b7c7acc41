/*
 * Answers each window-state query from a public field a test sets. By default the window is
 * visible, key, attached, fully opaque, on the current desktop and not being resized.
 */
#pragma once

// The window's state as plain values a test sets.

#include "app/window/WindowState.h"

namespace testsupport {

class FakeWindowState final : public WindowState {
public:
    bool visible = true;
    bool key = true;
    bool detached = false;
    // Empty by default, so the window reads as never hidden until a test sets a number of seconds.
    std::optional<double> sinceLastHide;
    qreal alpha = 1.0;
    bool onCurrentDesktop = true;
    bool userResizing = false;

    bool isWindowVisible() const override { return visible; }
    bool isWindowKey() const override { return key; }
    bool isDetached() const override { return detached; }
    std::optional<double> secondsSinceLastHide() const override { return sinceLastHide; }
    qreal windowAlpha() const override { return alpha; }
    bool isWindowOnCurrentDesktop() const override { return onCurrentDesktop; }
    bool isUserResizingWindow() const override { return userResizing; }
};

} // namespace testsupport
