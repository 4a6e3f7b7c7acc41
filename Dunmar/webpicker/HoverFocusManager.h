#pragma once

#include "webpicker/PointerWindow.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

// While the picker's sidebar is shown, the browser whose window lies under the pointer becomes the
// active window without a click. Resting over the browser activates it once; moving onto another
// application's window and back activates it again. Focus is never moved back.
class HoverFocusManager : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<std::optional<pointerwindow::WindowUnderPointer>()>;
    using Activate = std::function<void(std::uint32_t window)>;
    using IsBrowser = std::function<bool(pid_t)>;
    // Asks for (true) or takes back (false) one call of pointerMoved() at the pointer's next motion;
    // false when the desktop cannot tell.
    using MotionWatch = std::function<bool(bool watch)>;

    // The program's own X11 desktop and /proc's process names.
    explicit HoverFocusManager(QObject* parent = nullptr);
    HoverFocusManager(Probe probe, Activate activate, IsBrowser isBrowser, QObject* parent = nullptr);
    ~HoverFocusManager() override;

    // Polls every 50 ms until stop(). Once the window under the pointer has stayed the same for
    // half a second the pointer is taken to rest: with a motion watch the polls stop until it moves
    // again, without one they slow to every 500 ms (each look is a round trip to the X server and
    // wakes two threads). A second start() changes nothing.
    void start();
    // Stops polling and forgets the browser activated last.
    void stop();
    bool isRunning() const { return timer_.isActive() || resting_; }
    // Running, with no poll until the pointer moves.
    bool isResting() const { return resting_; }
    int pollInterval() const { return timer_.interval(); }

    void setMotionWatch(MotionWatch watch);
    // The pointer moved: a resting manager polls often again.
    void pointerMoved();
    pid_t lastActivatedPID() const { return lastActivatedPID_; }

    static constexpr int kPollMs = 50;
    static constexpr int kRestingPollMs = 500;
    static constexpr int kPollsBeforeRest = 10;

private:
    void checkWindowUnderCursor();

    Probe probe_;
    Activate activate_;
    IsBrowser isBrowser_;
    MotionWatch motionWatch_;
    QTimer timer_;
    bool resting_ = false;
    pid_t lastActivatedPID_ = 0;
    std::optional<pointerwindow::WindowUnderPointer> lastUnder_;
    int unchangedPolls_ = 0;
};
