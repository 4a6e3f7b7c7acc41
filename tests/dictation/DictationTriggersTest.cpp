// The shortcut trigger: the dictation chord (Control+Shift+Space) inside the program, on the real
// manager with a stand-in recogniser and microphone. The push-to-talk key is tested on a real X
// server (PushToTalkKeyTest.cpp).
#include "DictationFakes.h"
#include "actions/KeyBindings.h"
#include "dictation/DictationManager.h"
#include "dictation/ShortcutMonitor.h"
#include "platform/Defaults.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Kind = DictationState::Kind;

class KeyRecorder final : public QWidget {
public:
    int presses = 0;
    int releases = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
    void keyReleaseEvent(QKeyEvent*) override { ++releases; }
};

void send(QWidget& to, QEvent::Type type, Qt::KeyboardModifiers mods, bool repeat = false) {
    QKeyEvent event(type, Qt::Key_Space, mods, QStringLiteral(" "), repeat);
    QApplication::sendEvent(&to, &event);
}

class ShortcutMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.json")));
        defaults->registerDefaults(settings::defaultSettingsMap());
        defaults->setValue(settings::kDictationFnConflictShown, true);
        auto b = std::make_unique<FakeBackend>();
        auto a = std::make_unique<FakeAudio>();
        backend = b.get();
        audio = a.get();
        manager = std::make_unique<DictationManager>(*defaults, std::move(b), std::move(a), &host,
                                                     std::make_unique<SteppedClock>());
        manager->onStateChange = [this](const DictationState& s) {
            starts += s.kind == Kind::requesting ? 1 : 0;
            stops += s.kind == Kind::stopping ? 1 : 0;
        };
        monitor = std::make_unique<ShortcutMonitor>(*manager);
    }
    void TearDown() override {
        monitor.reset();
        manager.reset();
    }
    // The session the press began records.
    void grant() {
        backend->answerAuth(true);
        audio->answer(true);
        ASSERT_TRUE(audio->running);
    }

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    RecordingHost host;
    FakeBackend* backend = nullptr;
    FakeAudio* audio = nullptr;
    std::unique_ptr<DictationManager> manager;
    std::unique_ptr<ShortcutMonitor> monitor;
    int starts = 0;
    int stops = 0;
};

TEST_F(ShortcutMonitorTest, TheDictationChordStartsAndStopsAndIsSwallowedWithItsRepeats) {
    KeyRecorder widget;
    monitor->start();
    const Qt::KeyboardModifiers chord = bindings::dictationChord().keyboardModifiers();
    ASSERT_EQ(bindings::dictationChord().key(), Qt::Key_Space);

    send(widget, QEvent::KeyPress, chord);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(monitor->keyIsDown());
    grant();
    // Held: X11 repeats as release-and-press pairs, all swallowed without a new start or a stop.
    for (int i = 0; i < 3; ++i) {
        send(widget, QEvent::KeyRelease, chord, true);
        send(widget, QEvent::KeyPress, chord, true);
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 0);
    send(widget, QEvent::KeyRelease, chord | Qt::KeypadModifier);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(audio->running);
    EXPECT_EQ(widget.presses + widget.releases, 0);
    manager->cancel();

    // Alt or Super added, or Shift alone, is not the shortcut and reaches the widget.
    for (Qt::KeyboardModifiers other :
         {chord | Qt::AltModifier, chord | Qt::MetaModifier, Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        send(widget, QEvent::KeyPress, other);
        send(widget, QEvent::KeyRelease, other);
    }
    EXPECT_EQ(widget.presses, 3);
    EXPECT_EQ(starts, 1);

    // Space let go after Control still ends the session: recording never outlasts the keys. That
    // release is no longer the shortcut's and reaches the widget; the next press starts afresh.
    send(widget, QEvent::KeyPress, chord);
    grant();
    send(widget, QEvent::KeyRelease, Qt::ShiftModifier);
    EXPECT_FALSE(monitor->keyIsDown());
    EXPECT_EQ(stops, 2);
    EXPECT_FALSE(audio->running);
    EXPECT_EQ(widget.releases, 4);
    manager->cancel();
    send(widget, QEvent::KeyPress, chord);
    EXPECT_EQ(starts, 3);
    send(widget, QEvent::KeyRelease, chord);
    EXPECT_EQ(stops, 3);
    manager->cancel();

    monitor->stop();
    send(widget, QEvent::KeyPress, chord);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(widget.presses, 4);
}

TEST_F(ShortcutMonitorTest, TheMonitorStoppingEndsTheHold) {
    KeyRecorder widget;
    monitor->start();
    send(widget, QEvent::KeyPress, bindings::dictationChord().keyboardModifiers());
    grant();
    // The release will not be seen any more.
    monitor->stop();
    EXPECT_FALSE(audio->running);
    EXPECT_FALSE(monitor->keyIsDown());
    EXPECT_EQ(manager->state().kind, Kind::stopping);
}

} // namespace
