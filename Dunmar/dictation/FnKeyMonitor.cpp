#include "dictation/FnKeyMonitor.h"

#include "dictation/DictationManager.h"
#include "platform/Defaults.h"
#include "platform/GlobalInput.h"
#include "platform/PushToTalkKeys.h"
#include "settings/SettingsKeys.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

FnKeyMonitor::FnKeyMonitor(DictationManager& dictation, Defaults& defaults, QObject* parent)
    : QObject(parent), dictation_(dictation), defaults_(defaults) {
    keyCheck_.setInterval(kKeyCheckMs);
    connect(&keyCheck_, &QTimer::timeout, this, &FnKeyMonitor::checkKey);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, &FnKeyMonitor::focusChanged);
}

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
    if (fnIsDown_ && accepted_) endHold(RecordingEnd::keyLost);
    fnIsDown_ = false;
}

bool FnKeyMonitor::hasTheKeyboard() const {
    if (!window_ || !window_->isVisible()) return false;
    // The server says where the keyboard is; a desktop that cannot say gives it to nobody. Qt's
    // word is a moment late, and after the focus went and came back it can say nobody has it for a
    // moment while the keyboard is ours: it ended holds the user was still in.
    if (input_) return input_->focusIsWithin(std::uint32_t(window_->winId())).value_or(false);
    // Keys fed by hand (no desktop watched): the window the desktop gave the keyboard to, as Qt
    // heard it. QApplication's active window is not asked: after the keyboard went elsewhere and
    // came back it can stay empty.
    const QWindow* focus = QGuiApplication::focusWindow();
    return focus && focus == window_->windowHandle();
}

bool FnKeyMonitor::mayStart() const {
    return defaults_.boolean(settings::kDictationPushToTalkGlobal) || hasTheKeyboard();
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
            needsTheKeyboard_ = !defaults_.boolean(settings::kDictationPushToTalkGlobal);
            accepted_ = mayStart();
            if (!accepted_) return;
            // Keys fed by hand (no desktop watched) have nobody to ask.
            if (input_) keyCheck_.start();
            post([manager = &dictation_] { manager->pushToTalkPressed(); });
        } else if (accepted_) {
            endHold(RecordingEnd::keyReleased);
        }
        return;
    }
    if (down && !pushtotalk::isModifier(keysym) && fnIsDown_ && accepted_) endHold(RecordingEnd::chord);
}

void FnKeyMonitor::buttonPressed(int) {
    // A click with the key held is a shortcut too (Control+click), the wheel's steps included.
    if (fnIsDown_ && accepted_) endHold(RecordingEnd::chord);
}

void FnKeyMonitor::focusChanged() {
    // The keyboard went to another program (or to none): the key was ours only while we had it.
    if (fnIsDown_ && accepted_ && needsTheKeyboard_ && !hasTheKeyboard()) endHold(RecordingEnd::focusLost);
}

void FnKeyMonitor::checkKey() {
    if (!fnIsDown_ || !accepted_) return keyCheck_.stop();
    // A desktop that cannot say counts as a released key: recording never goes on unconfirmed.
    const std::optional<bool> down = input_ ? input_->isKeyDown(heldKeysym_) : std::nullopt;
    if (!down.value_or(false)) {
        // Its release was never heard: the next press of it is a new one.
        fnIsDown_ = false;
        return endHold(RecordingEnd::keyLost);
    }
    // Qt tells of a change of focus, but a change it missed (or said too early) is found here.
    if (needsTheKeyboard_ && !hasTheKeyboard()) endHold(RecordingEnd::focusLost);
}

void FnKeyMonitor::endHold(RecordingEnd end) {
    accepted_ = false;
    keyCheck_.stop();
    post([manager = &dictation_, end] { manager->endRecording(end); });
}

void FnKeyMonitor::post(std::function<void()> call) {
    // On the next turn of the event loop, never inside the event filter. Queued on the manager, so
    // that the edges keep their order and still arrive when the monitor goes in between.
    QTimer::singleShot(0, &dictation_, std::move(call));
}
