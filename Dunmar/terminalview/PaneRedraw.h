#pragma once

#include <functional>

// How a part of a pane asks the pane to draw again. `repaint` is for a change of how the pane is
// shown (a selection dragged, a scroll): drawn at the next paint. `markDirty` is for a change of what
// it shows: drawn within a frame, at the pace the pane keeps for output. Either may be empty, for a
// part that stands alone.
struct PaneRedraw {
    std::function<void()> repaint;
    std::function<void()> markDirty;

    void requestRepaint() const {
        if (repaint) repaint();
    }
    void requestFrame() const {
        if (markDirty) markDirty();
    }
};
