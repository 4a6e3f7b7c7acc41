#pragma once

#include "dictation/RecordingEnd.h"
#include "platform/GlobalInput.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

class Defaults;
class DictationManager;

// Push-to-talk with a held key. Linux keyboards give the Fn key no event, so a key of the user's
// choice stands in for it (setting "dictationPushToTalkKey": Right Ctrl, Right Alt or F13):
// pressed, a session starts; released, it ends. The key is seen through the desktop's raw key
// events (platform/GlobalInput); nothing is grabbed, so it still reaches the window that has the
// keyboard, and only its edges count (repeats change nothing).
//
// The key starts a session only while our window is shown and has the keyboard: the same key in
// another program is that program's, and must not record the room and type into a hidden
// terminal. The setting "dictationPushToTalkGlobal" lifts that for users who dictate from
// anywhere; the manager still keeps the text until the window is shown. A key that is not a
// modifier, or a mouse button, pressed while the push-to-talk key is held makes the press a chord
// (Right Ctrl+C, Right Ctrl+click), not dictation: the session it holds ends without text.
//
// A hold ends with the key's release, and with everything that means the release may never be
// seen: the window losing the keyboard (unless the key works anywhere), the monitor stopping, and
// the desktop no longer saying the key is down (asked a few times a second while it holds a
// session: a release that went to a program that took the keyboard, a keyboard map changed under
// the key, a keyboard unplugged). Which session an end belongs to is the manager's to know, so that
// a press that finds the last session still finishing cannot lose its release.
class FnKeyMonitor : public QObject {
    Q_OBJECT
public:
    FnKeyMonitor(DictationManager& dictation, Defaults& defaults, QObject* parent = nullptr);
    ~FnKeyMonitor() override;

    // The window whose keyboard the key needs.
    void setWindow(QWidget* window) { window_ = window; }

    // Starts watching the desktop's keys and clicks; false when `input` has no raw events (not
    // X11, or no XInput2). A second start while watching changes nothing.
    bool start(GlobalInput& input);
    // How often a held key is checked with the desktop.
    static constexpr int kKeyCheckMs = 250;

    // Stops watching; a key held now counts as lost.
    void stop();
    bool isWatching() const { return input_ != nullptr; }
    bool fnIsDown() const { return fnIsDown_; }

    // What the desktop's raw input reports (GlobalInput's signals): a key going down or up by its
    // key symbol, and a mouse button going down anywhere.
    void keyChanged(std::uint32_t keysym, bool down);
    void buttonPressed(int button);

private:
    bool mayStart() const;
    bool hasTheKeyboard() const;
    // The hold is spent: `end` goes to the manager, and nothing the key does until its next press
    // ends anything more.
    void endHold(RecordingEnd end);
    void focusChanged();
    void checkKey();
    void post(std::function<void()> call);

    DictationManager& dictation_;
    Defaults& defaults_;
    QPointer<QWidget> window_;
    QPointer<GlobalInput> input_;
    QMetaObject::Connection keys_;
    QMetaObject::Connection buttons_;
    bool fnIsDown_ = false;
    // The symbol of the key that went down: its release ends the hold even when the setting
    // names another key by then.
    std::uint32_t heldKeysym_ = 0;
    // The press was let through (the window had the keyboard, or the key works anywhere) and
    // nothing has ended its hold yet.
    bool accepted_ = false;
    // The press was let through because the window had the keyboard: losing it ends the hold.
    bool needsTheKeyboard_ = false;
    QTimer keyCheck_;
};
