// Text in and out of the pane: pasting (bracketed when the shell asks), copying the selection,
// selecting everything, clearing the history, clipboard writes of programs, and drops of files and
// text.
#include "platform/ClipboardText.h"
#include "platform/PasteFilter.h"
#include "terminalview/PasteEncoding.h"
#include "terminalview/TerminalPaste.h"
#include "terminalview/TerminalView.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// A drop of files from a file manager: their paths are typed, quoted.
bool hasFileUrls(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return false;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return true;
    return false;
}

} // namespace

// Every paste comes through here (the keys and menus, the middle button, drops, the picker,
// dictation), so that none of them can bring control characters to the program.
void TerminalView::pasteText(const QString& text) {
    const QString kept = pasting::withoutControls(text);
    if (kept.isEmpty()) return;
    if (!terminal_->mode(Mode::bracketedPaste)) {
        process_.write(kept);
        return;
    }
    // With ESC gone the text cannot close the bracket early.
    process_.write(QByteArrayView(pasting::kPasteStart, sizeof pasting::kPasteStart - 1));
    process_.write(kept);
    process_.write(QByteArrayView(pasting::kPasteEnd, sizeof pasting::kPasteEnd - 1));
}

void TerminalView::paste() {
    paste_->start(QClipboard::Clipboard, true);
}

void TerminalView::copyText() {
    const std::optional<QString> text = selection_.text();
    if (text && !text->isEmpty()) QGuiApplication::clipboard()->setText(*text, QClipboard::Clipboard);
}

void TerminalView::selectAll() {
    const auto sb = std::int64_t(terminal_->scrollback().size());
    selection_.set(GridPos{0, 0}, GridPos{sb + terminal_->rows() - 1, terminal_->cols() - 1});
    update();
}

void TerminalView::clearScrollback() {
    const Scrollback& scrollback = terminal_->scrollback();
    const std::uint64_t pushedBefore = scrollback.pushedTotal();
    const std::uint64_t droppedBefore = scrollback.droppedTotal();
    terminal_->clearScrollback();
    terminal_->eraseDisplay(2);
    terminal_->homeCursor();
    // Positions the owner keeps as buffer rows learn that the history went.
    followScrollback(pushedBefore, droppedBefore);
    scroller_.backToLive();
    selection_.clear();
    contentChanged();
    // Control-L: the shell draws its prompt again on the empty screen.
    process_.write(QByteArrayView("\x0c", 1));
}

// ---- Drops -------------------------------------------------------------------------------------

void TerminalView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (hasFileUrls(mime) || (mime && mime->hasText())) {
        cachedDragOperation_ = Qt::CopyAction;
        isDragSessionActive_ = true;
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    cachedDragOperation_ = Qt::IgnoreAction;
    event->ignore();
}

void TerminalView::dragMoveEvent(QDragMoveEvent* event) {
    if (cachedDragOperation_ == Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TerminalView::dragLeaveEvent(QDragLeaveEvent* event) {
    isDragSessionActive_ = false;
    cachedDragOperation_ = Qt::IgnoreAction;
    event->accept();
}

void TerminalView::dropEvent(QDropEvent* event) {
    isDragSessionActive_ = false;
    cachedDragOperation_ = Qt::IgnoreAction;
    const QMimeData* mime = event->mimeData();
    QStringList paths;
    if (mime && mime->hasUrls())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile()) paths.append(url.toLocalFile());
    if (!paths.isEmpty()) {
        pasteText(pasting::shellWordsForPaths(paths));
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    const clipboard::Read dropped = clipboard::read(mime);
    if (!dropped.hasText()) {
        event->ignore();
        return;
    }
    pasteText(dropped.text);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// ---- The X11 selection -------------------------------------------------------------------------

void TerminalView::publishSelection(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return;
    // The X11 selection always gets the selected text; the clipboard when the user asked for copy
    // on select.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) clipboard->setText(*text, QClipboard::Selection);
    if (settings_.pane.copyOnSelect) clipboard->setText(*text, QClipboard::Clipboard);
}
