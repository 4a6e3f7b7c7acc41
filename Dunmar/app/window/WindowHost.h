#pragma once

// What the window part asks of the tabs inside it: the panes' sizes during a fade, the keyboard
// and the cursor's look. The open tabs (`Workspace`) answer; the window part never includes their
// header.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The panes keep their size while the window fades out (true) and follow it again (false).
    virtual void holdPaneSizes(bool hold) = 0;
    // The keyboard goes where it belongs (the window was shown): to the sheet or panel that holds
    // the window's keys, else to the active tab's editor or its pane drawn active.
    virtual void focusActivePage() = 0;
    // The same, and the active pane redraws (a snap or the palette ended).
    virtual void focusTerminalOfActiveTab() = 0;
    // The active pane redraws: its cursor shows whether the window has the keyboard.
    virtual void repaintActivePane() = 0;
};
