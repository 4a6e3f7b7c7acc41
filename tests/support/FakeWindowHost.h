#pragma once

// The tabs as the window's controller sees them, recording what it asked of them.

#include "app/window/WindowHost.h"

#include <QList>

namespace testsupport {

class FakeWindowHost final : public WindowHost {
public:
    QList<bool> heldPaneSizes; // each holdPaneSizes, in order
    int pageFocused = 0;
    int terminalFocused = 0;
    int paneRepainted = 0;

    void holdPaneSizes(bool hold) override { heldPaneSizes << hold; }
    void focusActivePage() override { ++pageFocused; }
    void focusTerminalOfActiveTab() override { ++terminalFocused; }
    void repaintActivePane() override { ++paneRepainted; }
};

} // namespace testsupport
