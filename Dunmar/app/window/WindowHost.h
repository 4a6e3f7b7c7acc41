#pragma once

// What the window part asks of the tabs inside it: the panes' sizes during a fade, the keyboard
// and the cursor's look. The open tabs (`Workspace`) answer; the window part never includes their
// header.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The panes keep their size while the window fades out (true) and follow it again (false).
    virtual void holdPaneSizes(bool hold) = 0;
    // The active tab's terminal or editor takes the keyboard (the window was shown).
    virtual void focusActivePage() = 0;
    // The active tab's terminal takes the keyboard and redraws (a snap ended).
    virtual void focusTerminalOfActiveTab() = 0;
    // The active pane redraws: its cursor shows whether the window has the keyboard.
    virtual void repaintActivePane() = 0;
};
