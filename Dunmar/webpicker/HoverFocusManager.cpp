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

void HoverFocusManager::start() {
    if (timer_.isActive()) return;
    unchangedPolls_ = 0;
    timer_.start(kPollMs);
}

void HoverFocusManager::stop() {
    timer_.stop();
    lastActivatedPID_ = 0;
    lastUnder_.reset();
}

void HoverFocusManager::checkWindowUnderCursor() {
    const std::optional<pointerwindow::WindowUnderPointer> under = probe_();
    const bool same = under.has_value() == lastUnder_.has_value() &&
                      (!under || (under->window == lastUnder_->window && under->pid == lastUnder_->pid));
    unchangedPolls_ = same ? unchangedPolls_ + 1 : 0;
    lastUnder_ = under;
    const int interval = unchangedPolls_ >= kPollsBeforeRest ? kRestingPollMs : kPollMs;
    if (timer_.interval() != interval) timer_.setInterval(interval);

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
