#pragma once

// The changelog window and its scrolling, which tests look at and drive; the program only shows and
// closes the viewer. Only tests include this header.

#include "palette/HelpViewer.h"

class HelpViewerTestAccess {
public:
    explicit HelpViewerTestAccess(HelpViewer& viewer) : v_(viewer) {}

    QWidget* window() const { return v_.window_; }
    QWidget* documentView() const { return v_.document_; }
    bool isScrolling() const { return v_.displayLink_.isActive(); }
    double currentSpeed() const { return v_.scroll_.speed; }
    // One step of the scrolling, as the timer runs it.
    void tick() const { v_.tick(); }
    // Shortens the wait before the scrolling starts.
    void setStartDelay(int ms) const { v_.startDelayMs_ = ms; }

private:
    HelpViewer& v_;
};

// `internals(viewer).window()`
inline HelpViewerTestAccess internals(HelpViewer& viewer) {
    return HelpViewerTestAccess(viewer);
}
