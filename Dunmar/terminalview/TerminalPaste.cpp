#include "terminalview/TerminalPaste.h"

#include "platform/PendingPaste.h"
#include "terminalview/PasteProgressPanel.h"
#include "terminalview/TerminalView.h"

TerminalPaste::TerminalPaste(TerminalView& view) : QObject(&view), view_(view) {
    showTimer_.setSingleShot(true);
}

void TerminalPaste::start(QClipboard::Mode mode, bool asked) {
    const quint64 request = ++request_;
    received_ = 0;
    expected_ = 0;
    hide();
    const QPointer<TerminalPaste> self(this);
    clipboard::PendingPaste::start(
        &view_, mode, asked,
        [self, request](const clipboard::Read& read, clipboard::PendingPaste&) {
            if (self) self->delivered(request, read);
        },
        [self, request](qint64 received, qint64 expected) {
            if (self) self->progress(request, received, expected);
        });
    // Still being read (text at hand came inside the call).
    paste_ = clipboard::PendingPaste::of(&view_);
    if (!paste_ || !paste_->isReading() || request != request_) return;
    showTimer_.disconnect();
    connect(&showTimer_, &QTimer::timeout, this, [this, request] { show(request); });
    showTimer_.start(kShowAfterMs);
}

void TerminalPaste::progress(quint64 request, qint64 received, qint64 expected) {
    if (request != request_) return;
    received_ = received;
    expected_ = expected;
    if (panel_) panel_->setProgress(received_, expected_, true);
}

void TerminalPaste::show(quint64 request) {
    if (request != request_ || !paste_ || !paste_->isReading() || panel_) return;
    panel_ = new PasteProgressPanel(&view_);
    panel_->setProgress(received_, expected_, received_ > 0 || expected_ > 0);
    panel_->show();
    panel_->raise();
    // Escape, named on the panel, now stops the paste whatever was typed before it.
    paste_->shownAsUnderWay();
}

void TerminalPaste::hide() {
    showTimer_.stop();
    if (panel_) panel_->deleteLater();
    panel_ = nullptr;
}

void TerminalPaste::delivered(quint64 request, const clipboard::Read& read) {
    if (request == request_) hide();
    // Only a text that came whole: a part is no paste (the reader never hands one on). A paste
    // that brought none was said by the paste itself.
    if (read.hasText()) view_.pasteText(read.text);
}
