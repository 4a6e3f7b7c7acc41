#pragma once

#include "chrome/HeldKeyNames.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QWidget;

// The one door for the keys of an editor while a file loads into it. The text is read-only then
// (an edit among lines still coming in would be taken for the file's own) and no command may act
// on it half read (a save would write half the file), so every key typed for the editor is kept:
// keys that reach the text, keys its window would route to an input mode or to the program's
// commands (save, close, find, undo), chords the window's shortcuts would take, and what the
// loading panel, which has the keyboard meanwhile, hands over. Once the whole text is in, the keys
// go in the order they were typed, as if typed now: to the window, so that each means what it
// means after the keys before it (Control+End, then a letter at the end; vim's "i", then the
// letters it lets in; Control+Shift+S saving what the keys before it typed). Keys typed while the
// kept ones still wait go behind them. While the editor does not have the keyboard (the user went
// to another tab meanwhile, a key raised a question) they wait, and go when it has it again. A load
// that fails or is cancelled gives back the text from before it, for which the keys were not
// typed: they are dropped, and onNotApplied names them.
class LoadingKeys : public QObject {
public:
    // `text` is the editor's text; `hasKeyboard` says whether a widget with its window's keyboard
    // is the editor's (the text, a field of its find bar), for which the keys are meant.
    LoadingKeys(QWidget& text, std::function<bool(const QWidget* focus)> hasKeyboard,
                QObject* parent = nullptr);
    ~LoadingKeys() override;

    // A load begins: keys are kept from now on.
    void start();
    // The whole text is in: the kept keys go, once the editor has the keyboard.
    void release();
    // The kept keys go nowhere (the text they were typed for did not come, or was replaced);
    // returns how many there were, and onNotApplied names them. Nothing is kept from now on.
    int drop();
    // Keeps `event` while keys are kept: a key the loading panel was handed, which it does not
    // answer itself (Escape, its cancel). False when keys are not kept.
    bool keep(const QEvent* event);
    bool isKeeping() const { return state_ != State::idle; }
    int count() const { return int(kept_.size()); }
    // At most this many keys are kept for one load (a key held down through a long load repeats):
    // those past it are not, and are named once the load ends.
    static constexpr int kMostKept = 4096;
    // Keys typed for a load that will not be applied, named: all of them (`all`: the load did not
    // come in, or another took its place), or those past kMostKept.
    std::function<void(bool all, const QString& keys)> onNotApplied;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { idle, loading, waitingForKeyboard };
    bool editorHasKeyboard() const;
    // Whether `watched` getting a key is a key typed for the editor now.
    bool isForEditor(const QObject* watched) const;
    void watch(bool on);
    // Keeps a copy of `event` if it is worth keeping and there is room.
    void hold(const QEvent* event);
    void deliverSoon();
    void deliver();

    QWidget& text_;
    std::function<bool(const QWidget* focus)> hasKeyboard_;
    State state_ = State::idle;
    std::vector<std::unique_ptr<QEvent>> kept_;
    HeldKeyNames refused_; // past kMostKept
    bool delivering_ = false;
    bool watching_ = false;
};
