#pragma once

#include <QElapsedTimer>
#include <QTimer>

class TerminalView;

// The blinking of one pane's cursor and of its blinking text. The cursor blinks only while the
// frame drawn has a blinking style; it stays lit while the user types, and rests (lit, no timer)
// a while after the last key, output or focus, so that an idle terminal wakes nobody. Blinking
// text has a timer of its own that runs only while a frame shows some. Main thread only.
class CursorBlink {
public:
    static constexpr int kIntervalMs = 500;
    // How long after the last key, output or focus a blinking cursor rests.
    static constexpr int kRestAfterMs = 15000;

    explicit CursorBlink(TerminalView& pane);

    // A key: the cursor is lit and stays so while the user types.
    void noteKeystroke();
    // Output, a key or the focus: a resting cursor starts blinking again.
    void wake();
    // The pane got the keyboard: the cursor blinks again; the pane repaints whole.
    void focused() {
        sinceActivity_.start();
        resting_ = false;
    }
    // A frame was drawn: whether its cursor blinks and whether it shows blinking text, which
    // start or stop the timers. Both false stops them (a hidden pane).
    void frameDrawn(bool cursorBlinks, bool blinkingTextShown);

    // Whether the cursor is lit and blinking text shown in this phase of the blink.
    bool cursorOn() const { return cursorOn_; }
    bool textVisible() const { return textVisible_; }
    bool isCursorTimerActive() const { return cursorTimer_.isActive(); }
    bool isTextTimerActive() const { return textTimer_.isActive(); }
    // Tests shorten the rest so that they need not wait for it.
    void setRestAfter(int ms) { restAfterMs_ = ms; }

private:
    void cursorTick();
    void textTick();

    TerminalView& pane_;
    QTimer cursorTimer_;
    QTimer textTimer_;
    bool cursorOn_ = true;
    bool textVisible_ = true;
    QElapsedTimer sinceLastKeystroke_; // invalid until the first key
    QElapsedTimer sinceActivity_;      // the last key, output or focus, for the rest
    int restAfterMs_ = kRestAfterMs;
    bool resting_ = false;
};
