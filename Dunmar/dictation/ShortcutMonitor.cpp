#include "dictation/ShortcutMonitor.h"

#include "actions/KeyBindings.h"
#include "dictation/DictationManager.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

ShortcutMonitor::ShortcutMonitor(DictationManager& dictation, QObject* parent)
    : QObject(parent), dictation_(dictation) {}

ShortcutMonitor::~ShortcutMonitor() {
    stop();
}

void ShortcutMonitor::start() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (watching_ || !app) return;
    app->installEventFilter(this);
    connect(app, &QGuiApplication::focusWindowChanged, this, &ShortcutMonitor::focusChanged);
    watching_ = true;
}

void ShortcutMonitor::stop() {
    if (watching_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
        disconnect(QCoreApplication::instance(), nullptr, this, nullptr);
    }
    watching_ = false;
    // Its release will not be seen any more.
    if (keyIsDown_) dictation_.endRecording(RecordingEnd::keyLost);
    keyIsDown_ = false;
}

void ShortcutMonitor::focusChanged() {
    if (!keyIsDown_ || QGuiApplication::focusWindow()) return;
    keyIsDown_ = false;
    dictation_.endRecording(RecordingEnd::focusLost);
}

bool ShortcutMonitor::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination chord = bindings::dictationChord();
    constexpr Qt::KeyboardModifiers kChordBits =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const bool matches =
        key->key() == chord.key() && (key->modifiers() & kChordBits) == chord.keyboardModifiers();
    // Letting go of Space ends the hold even when Control or Shift went up first: recording never
    // outlasts the keys that asked for it. That release is not swallowed (the shortcut is gone).
    if (!matches && type == QEvent::KeyRelease && key->key() == chord.key() && keyIsDown_ &&
        !key->isAutoRepeat()) {
        keyIsDown_ = false;
        dictation_.endRecording(RecordingEnd::keyReleased);
        return QObject::eventFilter(watched, event);
    }
    if (!matches) return QObject::eventFilter(watched, event);
    // X11 repeats a held key as release-and-press pairs marked as repeats: only the real edges act.
    if (!key->isAutoRepeat()) {
        if (type == QEvent::KeyPress && !keyIsDown_) {
            keyIsDown_ = true;
            dictation_.pushToTalkPressed();
        } else if (type == QEvent::KeyRelease && keyIsDown_) {
            keyIsDown_ = false;
            dictation_.endRecording(RecordingEnd::keyReleased);
        }
    }
    return true;
}
