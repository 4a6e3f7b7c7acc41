#include "dictation/FnKeyMonitor.h"

#include "dictation/DictationManager.h"
#include "platform/Defaults.h"
#include "platform/GlobalInput.h"
#include "platform/PushToTalkKeys.h"
#include "settings/SettingsKeys.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

FnKeyMonitor::FnKeyMonitor(DictationManager& dictation, Defaults& defaults, QObject* parent)
    : QObject(parent), dictation_(dictation), defaults_(defaults) {}

FnKeyMonitor::~FnKeyMonitor() {
    stop();
}

bool FnKeyMonitor::start(GlobalInput& input) {
    if (input_) return true;
    if (!input.hasRawInput()) return false;
    input_ = &input;
    keys_ = connect(&input, &GlobalInput::keyChanged, this, &FnKeyMonitor::keyChanged);
    buttons_ = connect(&input, &GlobalInput::buttonPressed, this, &FnKeyMonitor::buttonPressed);
    input.watchKeys();
    input.watchClicks();
    return true;
}

void FnKeyMonitor::stop() {
    disconnect(keys_);
    disconnect(buttons_);
    if (input_) {
        input_->unwatchKeys();
        input_->unwatchClicks();
    }
    input_ = nullptr;
    // Its release will not be seen any more: the hold ends here, after what is already on its way.
    if (fnIsDown_ && accepted_) post(&DictationManager::pushToTalkReleased);
    fnIsDown_ = false;
    accepted_ = false;
}

bool FnKeyMonitor::mayStart() const {
    if (defaults_.boolean(settings::kDictationPushToTalkGlobal)) return true;
    if (!window_ || !window_->isVisible()) return false;
    // The window the desktop gave the keyboard to, as Qt heard it. QApplication's active window is
    // not asked: after the keyboard went elsewhere and came back it can stay empty.
    const QWindow* focus = QGuiApplication::focusWindow();
    return focus && focus == window_->windowHandle();
}

void FnKeyMonitor::keyChanged(std::uint32_t keysym, bool down) {
    // Read on every press, so a change in the settings counts from the next press on.
    const bool isTheKey =
        fnIsDown_ ? keysym == heldKeysym_
                  : pushtotalk::key(defaults_.integer(settings::kDictationPushToTalkKey)).matches(keysym);
    if (isTheKey) {
        if (down == fnIsDown_) return;
        fnIsDown_ = down;
        if (down) {
            heldKeysym_ = keysym;
            accepted_ = mayStart();
            if (accepted_) post(&DictationManager::pushToTalkPressed);
        } else if (accepted_) {
            accepted_ = false;
            post(&DictationManager::pushToTalkReleased);
        }
        return;
    }
    if (down && !pushtotalk::isModifier(keysym)) chord();
}

void FnKeyMonitor::buttonPressed(int) {
    // A click with the key held is a shortcut too (Control+click), the wheel's steps included.
    chord();
}

void FnKeyMonitor::post(void (DictationManager::*edge)()) {
    // On the next turn of the event loop, never inside the event filter. Queued on the manager, so
    // that the edges keep their order and still arrive when the monitor goes in between.
    QTimer::singleShot(0, &dictation_, [manager = &dictation_, edge] { (manager->*edge)(); });
}

void FnKeyMonitor::chord() {
    if (!fnIsDown_ || !accepted_) return;
    accepted_ = false;
    post(&DictationManager::pushToTalkChord);
}
