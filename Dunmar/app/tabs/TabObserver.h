#pragma once

struct TabState;
namespace session {
struct RestoreTab;
}

// What belongs to a tab besides its page and is kept by another owner (each tab's git panel, kept
// by the git panel's placement). The open tabs tell that owner when a tab goes from show or comes
// on show, when one leaves the list, and when a saved tab has been rebuilt.
class TabObserver {
public:
    virtual ~TabObserver() = default;

    // `tab` is no longer on show.
    virtual void tabHidden(TabState& tab) = 0;
    // `tab` came on show: a new tab, one switched to, or the one left on show by a close.
    virtual void tabShown(TabState& tab) = 0;
    // `tab` left the list: what belongs to it goes, at once when `now` (the end of the program),
    // else once its fade is over.
    virtual void tabClosed(TabState& tab, bool now) = 0;
    // The saved tab `entry` came back as `tab`. The restored tabs come on show (tabShown) only
    // once all of them are in, and then only the one left on show.
    virtual void tabRestored(TabState& tab, const session::RestoreTab& entry) = 0;
};
