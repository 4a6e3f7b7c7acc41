#pragma once

#include "dictation/DictationTarget.h"

#include <QString>
#include <optional>

// What the dictation manager needs of the controller: a look at the active tab when a session
// starts, whether the target it chose is still there, and the delivery of its text to that target.
// The controller implements it; the manager never sees tabs, panes or editors themselves.
class DictationHost {
public:
    virtual ~DictationHost() = default;

    // The active tab as the session's target is chosen from it.
    struct ActiveTab {
        int index = -1;
        bool isEditor = false;
        // Editor tabs: whether the tab has its editor view.
        bool hasEditorView = false;
        // Terminal tabs: the `tabId` of the focused pane (the second pane when it has the keyboard,
        // else the first), none when the tab has no pane container; editor tabs: the document of
        // its editor view.
        std::optional<QString> targetId;
        // Terminal tabs: the process of the focused pane's shell, and who has that pane's terminal
        // (empty when it cannot be told).
        qint64 shell = 0;
        QString program = {};
    };
    // None when the active index is not below the number of tabs.
    virtual std::optional<ActiveTab> activeTab() const = 0;

    // Whether the window that holds the panes and editors is on the screen. Text is never typed
    // into a hidden window: the user cannot see where it lands, nor that it landed at all.
    virtual bool isShown() const = 0;

    // What of `target` went; none while it is still there: a pane of an open tab with that `tabId`,
    // still running the same shell with the same program in front, or an open editor tab showing
    // that document. Wherever the tab stands now.
    virtual std::optional<TargetGone> whatWent(const DictationTarget& target) const = 0;
    bool isThere(const DictationTarget& target) const { return !whatWent(target); }
    // Gives `text` to `target`: pasted into the pane (as the shell asked for pastes), or inserted at
    // the editor's selection, replacing it. None once typed; else why nothing was typed anywhere:
    // what of it went, or that it takes no text now.
    virtual std::optional<TargetGone> deliver(const DictationTarget& target, const QString& text) = 0;

    // The two notices of this subsystem: no microphone to record from, and the one-time tip about
    // the push-to-talk key. Neither blocks: the session goes on while one is shown.
    virtual void showPermissionAlert() = 0;
    virtual void showPushToTalkTip() = 0;
};
