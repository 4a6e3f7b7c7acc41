#pragma once

#include <cstdint>
#include <set>

// Two taps of Control alone, the second pressed within 0.35 s of the first and let go within 0.35 s
// of its press. A tap is Control going down and up with no other key down: any other key pressed
// before, between or during the taps (a chord such as Control+Home, Shift alone, a letter) cancels
// the gesture, so that two quick chords never count as one. The gesture completes when the second
// Control comes up, not when it goes down: a chord that starts with it (Control+Shift+S) stays the
// chord's own. Holding Control (and the key repeat that comes with it) is one press; a third tap
// right after a completed gesture starts a new one.
class DoubleControlDetector {
public:
    static constexpr double kInterval = 0.35;

    // Control is now down or up, at `now` seconds of a monotonic clock. True when this completes the
    // gesture.
    bool controlChanged(bool down, double now);
    // Another key (by any identity that is the same for its press and its release) went down or up.
    void otherKeyChanged(std::uint32_t key, bool down);
    // The releases of keys held now will not be heard (the keyboard went to another program while
    // only the program's own keys are heard): they count as up, and a gesture under way is dropped.
    void forgetHeldKeys();

private:
    enum class Stage { idle, firstDown, firstUp, secondDown };

    Stage stage_ = Stage::idle;
    double firstPress_ = 0;
    double secondPress_ = 0;
    bool controlDown_ = false;
    std::set<std::uint32_t> otherKeysDown_;
};
