#include "app/window/MapFollowUp.h"

#include <utility>

MapFollowUp::MapFollowUp(QObject* parent) : QObject(parent) {
    timer_.setInterval(kLookEveryMs);
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
}

void MapFollowUp::follow(std::function<void()> whenKept) {
    if (whenKept) whenKept_ = std::move(whenKept);
    if (timer_.isActive()) return;
    looksLeft_ = kLooks;
    onScreenThisRound_ = false;
    timer_.start();
}

void MapFollowUp::stop() {
    timer_.stop();
    whenKept_ = nullptr;
}

void MapFollowUp::look() {
    --looksLeft_;
    if (!meantShown || !meantShown()) return stop();
    if (kept && kept()) {
        const std::function<void()> then = std::exchange(whenKept_, nullptr);
        stop();
        if (then) then();
        return;
    }
    if (looksLeft_ <= 0) return stop();
    // Mapped and not yet taken in, the manager is still at it: only a window that went nowhere is
    // mapped again, never one that was on the screen and has been taken away since.
    if (!unclaimed || !unclaimed() || !mapAfresh) return;
    if (onScreenThisRound_) return stop();
    mapAfresh();
}
