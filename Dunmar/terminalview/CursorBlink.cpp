#include "terminalview/CursorBlink.h"

#include "terminalview/TerminalView.h"

CursorBlink::CursorBlink(TerminalView& pane) : pane_(pane) {
    cursorTimer_.setInterval(kIntervalMs);
    QObject::connect(&cursorTimer_, &QTimer::timeout, &pane_, [this] { cursorTick(); });
    textTimer_.setInterval(kIntervalMs);
    QObject::connect(&textTimer_, &QTimer::timeout, &pane_, [this] { textTick(); });
}

void CursorBlink::noteKeystroke() {
    sinceLastKeystroke_.start();
    wake();
    if (!cursorOn_) {
        cursorOn_ = true;
        pane_.update();
    }
}

void CursorBlink::cursorTick() {
    if (sinceLastKeystroke_.isValid() && sinceLastKeystroke_.elapsed() < kIntervalMs) return;
    if (!sinceActivity_.isValid()) sinceActivity_.start();
    if (sinceActivity_.elapsed() >= restAfterMs_) {
        resting_ = true;
        cursorTimer_.stop();
        if (cursorOn_) return;
        cursorOn_ = true; // rests lit
    } else {
        cursorOn_ = !cursorOn_;
    }
    // Only the cursor's cells: a blink of the whole pane repainted the window beneath it too, twice
    // a second, on every idle terminal.
    pane_.update(pane_.cursorCellsRect());
}

void CursorBlink::wake() {
    sinceActivity_.start();
    if (!resting_) return;
    resting_ = false;
    pane_.update(pane_.cursorCellsRect()); // the paint starts the blink timer again
}

void CursorBlink::textTick() {
    if (!pane_.isVisible()) return;
    textVisible_ = !textVisible_;
    pane_.update();
}

void CursorBlink::frameDrawn(bool cursorBlinks, bool blinkingTextShown) {
    if (cursorBlinks && resting_) {
        // Resting: lit, without a timer.
    } else if (cursorBlinks) {
        if (!cursorTimer_.isActive()) cursorTimer_.start();
    } else if (cursorTimer_.isActive()) {
        cursorTimer_.stop();
        cursorOn_ = true;
    }
    if (blinkingTextShown) {
        if (!textTimer_.isActive()) textTimer_.start();
    } else if (textTimer_.isActive()) {
        textTimer_.stop();
        textVisible_ = true;
    }
}
