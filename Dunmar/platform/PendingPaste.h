#pragma once

#include "platform/ClipboardText.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QKeyEvent;
class QWidget;

namespace clipboard {

// The one door every paste the user asks for goes through: the clipboard's (or the selection's)
// text is read from the main loop, so that no other program can hold the window, its keys or the
// signals that end it. On X11 the selection is read by our own reader; elsewhere (offscreen, a
// compositor the toolkit reads for us) the toolkit's read is used.
//
// Keys typed into the widget that asked, while its paste is read, wait behind the paste and follow
// it in the order they were typed, as they would have had the text come at once: Return typed right
// after a paste runs the pasted line, not half of it. Keys typed elsewhere (another tab) go there
// as usual. An owner that has not begun to answer when keys have waited since kKeysWaitMs after the
// request is not waited for any longer: the paste is given up, said, and the keys go. Only a key
// that types or acts counts for that: a modifier held (Shift, Control, Alt, Super, a lock) and the
// push-to-talk key wait with the others but give nothing up, as they type nothing. Escape as the
// first key after the paste, or while the paste is on show as under way, gives it up without a
// word. Dictated words that come meanwhile wait in the same line (after()).
class PendingPaste : public QObject {
    Q_OBJECT
public:
    using Deliver = std::function<void(Read read, PendingPaste& paste)>;
    using Progress = std::function<void(qint64 received, qint64 expected)>;
    using Notice = std::function<void(const Read& read)>;

    // The longest time keys typed behind a paste wait for an owner that has not begun to answer.
    static constexpr int kKeysWaitMs = 1500;

    // Starts a paste into `target` (which owns the request). `deliver` runs exactly once: with the
    // text, or with why none came (`cancelled` when Escape or another paste took its place). Text
    // the program holds itself, and the toolkit's read where there is no X11, come at once, inside
    // this call. Held keys follow when `deliver` returns, unless it called holdOn(). A paste the
    // user `asked` for (a key, a menu; not the middle button's) that brings no text is said
    // through the notice, whatever its target: no paste asked for ends without its text or a word.
    static void start(QWidget* target, QClipboard::Mode mode, bool asked, Deliver deliver,
                      Progress progress = {});
    // Where a paste that brought no text is said (the program's toasts); none says nothing.
    static void setNotice(Notice notice);

    // The paste being read or put in for `target`, if any.
    static PendingPaste* of(const QWidget* target);

    // Called from `deliver`: the text goes in over several turns of the main loop; the keys keep
    // waiting until release(). Escape then calls `onEscape`.
    void holdOn(std::function<void()> onEscape);
    // The held keys go to their widget, in order, and the request ends.
    void release();
    // A key that came elsewhere (a panel over the target) waits with the others, for `receiver`.
    void keep(QObject* receiver, const QEvent* key);
    // Something else that goes in as typed keys do (dictated words): `step` runs in turn with the
    // keys, with true once the paste and every key before it are in, or with false when the paste
    // ends without its target (abandon(), or the target gone), so that what it carried can be
    // said rather than lost.
    void after(std::function<void(bool inTurn)> step);
    // The paste is on show as under way (its owner shows its progress): Escape gives it up now,
    // whatever was typed before it.
    void shownAsUnderWay() { shownAsUnderWay_ = true; }
    // The target no longer holds what the paste was asked for (another document in the same view):
    // the read ends, nothing is delivered, and the held keys are dropped.
    void abandon();

    ~PendingPaste() override;

    // How long an owner may stay silent before the paste is given up (tests make it long, to see
    // that keys and signals never wait for it).
    static void setSilenceLimitMs(int ms);
    // Whether a read is under way (for tests).
    static bool reading();
    // Whether the read of this paste is still under way.
    bool isReading() const { return reading_; }
    // The key that starts dictation (told by its X11 key symbol): held, it types nothing, so it
    // never gives a waiting paste up. The owner of that setting says which key it is now.
    static void setPushToTalkKey(std::function<bool(std::uint32_t keysym)> isPushToTalkKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PendingPaste(QWidget* target);
    void delivered(Read read);
    void keysWaitedLongEnough();
    // Whether a key types or acts: a modifier or the push-to-talk key held does neither.
    static bool typesOrActs(const QKeyEvent* key);
    void dropHeld();

    QPointer<QWidget> target_;
    Deliver deliver_;
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
        QPointer<QWidget> widget; // the widget that had the keyboard, for a key held at its window
        std::function<void(bool inTurn)> step; // in place of a key: something else typed (after())
    };
    std::vector<Held> held_;
    QElapsedTimer since_;
    QTimer keysWait_;
    bool reading_ = true;
    bool asked_ = true;
    bool holdingOn_ = false;
    bool escapeTaken_ = false; // its release goes with it
    bool shownAsUnderWay_ = false;
    int heldPresses_ = 0;
    std::function<void()> onEscape_;
};

} // namespace clipboard
