#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class EditorTextView;
class QEvent;

// Keys typed into an editor while a file loads into it. The text is read-only then (an edit among
// lines still coming in would be taken for the file's own), so every key that reaches it, or that
// the window hands to its input mode, is kept. Once the whole text is in, the keys go in the order
// they were typed, as if typed now: through the window, so that each means what it means after
// the keys before it (vim's "i", then the letters it lets in). While the text does not have the
// keyboard (the user went to another tab meanwhile) they wait, and go when it has it again. A load
// that fails or is cancelled gives back the text from before it, for which the keys were not
// typed: they are dropped, and the view says how many.
class LoadingKeys : public QObject {
public:
    explicit LoadingKeys(EditorTextView& text, QObject* parent = nullptr);

    // A load begins: keys are kept from now on.
    void start();
    // The whole text is in: the kept keys go, once the text has the keyboard.
    void release();
    // The kept keys go nowhere (the text they were typed for did not come, or was replaced);
    // returns how many there were. Nothing is kept from now on.
    int drop();
    // Keeps `event`, a key the window hands to the input mode, while keys are kept; false when
    // they are not (the mode takes it).
    bool keep(const QEvent* event);
    // For the loading panel, which has the keyboard while it is shown: keeps what is typed under
    // it, while keys are kept. A chord (Control, Alt, Super) is the program's, not the text's: not
    // kept, and the panel lets it go nowhere.
    std::function<bool(const QEvent* key)> typedUnderPanel();
    bool isKeeping() const { return state_ != State::idle; }
    // At most this many keys are kept for one load (a key held down through a long load repeats):
    // those past it are not, and onOverflow says so, once per load.
    static constexpr int kMostKept = 4096;
    std::function<void()> onOverflow;
    int count() const { return int(kept_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { idle, loading, waitingForKeyboard };
    bool textHasKeyboard() const;
    void deliverSoon();
    void deliver();

    EditorTextView& text_;
    State state_ = State::idle;
    // Keeps a copy of `event` if it is worth keeping and there is room.
    void hold(const QEvent* event);

    std::vector<std::unique_ptr<QEvent>> kept_;
    bool delivering_ = false;
    bool overflowed_ = false;
};
