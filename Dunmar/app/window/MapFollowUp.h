#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// A request to map the window can go nowhere: a window manager that is still starting (it has taken
// the screen's map requests, not yet the windows on it) drops those that come meanwhile, and the
// window stays unmapped while Qt counts it as shown; not even the hot key brings it back, since Qt's
// next show maps nothing. After each map, and when a manager arrives, the window is looked at again
// for a while: found unclaimed while it is meant to be on show, it is mapped afresh. The looks end
// once the window is on show as it should be, once it is no longer meant to be on show, or after
// `kLooks`. A window that has been on the screen since the round began got its map: found unmapped
// later, someone took it away on purpose (another client, the desktop), and the round ends without
// mapping it again. The looks come 400 ms apart and may miss that it was on the screen between
// them, so the owner says so as it happens.
class MapFollowUp : public QObject {
public:
    static constexpr int kLookEveryMs = 400;
    static constexpr int kLooks = 25;

    explicit MapFollowUp(QObject* parent = nullptr);

    // Whether the window is meant to be on show (Qt counts it as shown).
    std::function<bool()> meantShown;
    // Whether the window is unmapped and no window manager keeps it.
    std::function<bool()> unclaimed;
    // Whether the window is on show as it should be: mapped, and kept by the window manager when
    // there is one.
    std::function<bool()> kept;
    // Maps the window afresh.
    std::function<void()> mapAfresh;

    // Starts the looks; `whenKept` runs once, when a look finds the window kept. During a round the
    // count goes on: a map made by a look does not start it again, so a manager that never takes the
    // window costs fewer than `kLooks` maps.
    void follow(std::function<void()> whenKept = {});
    bool isFollowing() const { return timer_.isActive(); }
    // The window was on the screen (exposed), as the window's own events tell, in their order.
    void noteOnScreen() { onScreenThisRound_ = true; }

private:
    void look();
    void stop();

    QTimer timer_;
    int looksLeft_ = 0;
    bool onScreenThisRound_ = false;
    std::function<void()> whenKept_;
};
