#include "webpicker/HoverFocusManager.h"

#include "webpicker/BrowserLauncher.h"

#include <memory>

HoverFocusManager::HoverFocusManager(QObject* parent)
    : HoverFocusManager([probe = std::make_shared<pointerwindow::RestingPointerProbe>(
                             pointerwindow::programDesktop())] { return (*probe)(); },
                        [](std::uint32_t window) {
                            pointerwindow::activateWindow(pointerwindow::programDesktop(), window);
                        },
                        browser::isBrowserProcess, parent) {}

HoverFocusManager::HoverFocusManager(Probe probe, Activate activate, IsBrowser isBrowser, QObject* parent)
    : QObject(parent), probe_(std::move(probe)), activate_(std::move(activate)),
      isBrowser_(std::move(isBrowser)) {
    connect(&timer_, &QTimer::timeout, this, &HoverFocusManager::checkWindowUnderCursor);
}

HoverFocusManager::~HoverFocusManager() {
    stop();
}

void HoverFocusManager::start() {
    if (isRunning()) return;
    unchangedPolls_ = 0;
    timer_.start(kPollMs);
}

void HoverFocusManager::stop() {
    timer_.stop();
    if (resting_) {
        resting_ = false;
        motionWatch_(false);
    }
    lastActivatedPID_ = 0;
    lastUnder_.reset();
}

void HoverFocusManager::setMotionWatch(MotionWatch watch) {
    if (resting_) pointerMoved(); // the old watch is taken back; the new one is asked at the next rest
    motionWatch_ = std::move(watch);
}

void HoverFocusManager::pointerMoved() {
    if (!resting_) return;
    resting_ = false;
    motionWatch_(false);
    unchangedPolls_ = 0;
    timer_.start(kPollMs);
}

void HoverFocusManager::checkWindowUnderCursor() {
    const std::optional<pointerwindow::WindowUnderPointer> under = probe_();
    const bool same = under.has_value() == lastUnder_.has_value() &&
                      (!under || (under->window == lastUnder_->window && under->pid == lastUnder_->pid));
    unchangedPolls_ = same ? unchangedPolls_ + 1 : 0;
    lastUnder_ = under;
    const bool atRest = unchangedPolls_ >= kPollsBeforeRest;
    if (atRest && motionWatch_ && motionWatch_(true)) {
        // Focus follows the pointer, not the stacking: a window that comes under a resting
        // pointer by itself waits for the next motion, as it would on a desktop's own
        // focus-follows-mouse.
        timer_.stop();
        resting_ = true;
    } else {
        const int interval = atRest ? kRestingPollMs : kPollMs;
        if (timer_.interval() != interval) timer_.setInterval(interval);
    }

    // Over the bare desktop, or a window whose owner is unknown, the memory stays as it is.
    if (!under) return;
    if (under->pid == lastActivatedPID_) return;
    if (isBrowser_(under->pid)) {
        lastActivatedPID_ = under->pid;
        activate_(under->window);
    } else {
        lastActivatedPID_ = 0;
    }
}
