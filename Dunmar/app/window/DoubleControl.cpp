/*
 * A small state machine, idle to firstDown to firstUp to secondDown, driven by Control's edges.
 * Any other key's press resets it to idle, and only a second release inside the interval returns
 * true.
 */
#include "app/window/DoubleControl.h"

bool DoubleControlDetector::controlChanged(bool down, double now) {
    if (down == controlDown_) return false; // the key repeat of a held Control, or a stray release
    controlDown_ = down;
    if (down) {
        if (!otherKeysDown_.empty()) {
            stage_ = Stage::idle; // Control joins a chord
        } else if (stage_ == Stage::firstUp && now - firstPress_ < kInterval) {
            stage_ = Stage::secondDown;
            secondPress_ = now;
        } else {
            stage_ = Stage::firstDown;
            firstPress_ = now;
        }
        return false;
    }
    if (stage_ == Stage::firstDown) {
        stage_ = Stage::firstUp;
        return false;
    }
    const bool complete = stage_ == Stage::secondDown && now - secondPress_ < kInterval;
    stage_ = Stage::idle;
    return complete;
}

void DoubleControlDetector::otherKeyChanged(std::uint32_t key, bool down) {
    if (!down) {
        otherKeysDown_.erase(key);
        return;
    }
    otherKeysDown_.insert(key);
    stage_ = Stage::idle;
}

void DoubleControlDetector::forgetHeldKeys() {
    otherKeysDown_.clear();
    controlDown_ = false;
    stage_ = Stage::idle;
}
