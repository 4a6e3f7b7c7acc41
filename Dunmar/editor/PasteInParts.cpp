#include "editor/PasteInParts.h"

#include "editor/LongLines.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

namespace {

constexpr qsizetype kPart = 64 * 1024;
// Parts go in one after another for this long before the window gets its turn: long enough that
// the turns (each with its repaint) are few, short enough that the window answers at once.
constexpr qint64 kTurnNs = 12'000'000;

} // namespace

PasteInParts::PasteInParts(QTextCursor at, QString text, QObject* parent)
    : QObject(parent), cursor_(std::move(at)), text_(std::move(text)) {}

void PasteInParts::start() {
    next();
}

void PasteInParts::next() {
    if (ended_) return;
    QElapsedTimer turn;
    turn.start();
    qsizetype end = in_;
    do {
        const qsizetype from = end;
        end = std::min(from + kPart, text_.size());
        // Cut after a line break where there is one, so no line is laid out twice.
        if (end < text_.size()) {
            const qsizetype lineEnd = QStringView(text_).mid(from, end - from).lastIndexOf(u'\n');
            if (lineEnd >= 0)
                end = from + lineEnd + 1;
            else if (text_.at(end - 1).isHighSurrogate())
                --end;
        }
        if (from == 0)
            cursor_.beginEditBlock();
        else
            cursor_.joinPreviousEditBlock();
        longlines::insert(cursor_, QStringView(text_).mid(from, end - from),
                          from > 0 && text_.at(from - 1) != u'\n');
        cursor_.endEditBlock();
    } while (end < text_.size() && turn.nsecsElapsed() < kTurnNs);
    in_ = end;
    const QPointer<PasteInParts> self(this);
    if (onProgress) onProgress(double(in_) / double(std::max<qsizetype>(text_.size(), 1)));
    if (!self || ended_) return;
    if (in_ >= text_.size()) {
        ended_ = true;
        text_ = QString();
        if (onDone) onDone(true, cursor_);
        return;
    }
    QTimer::singleShot(0, this, [self] {
        if (self) self->next();
    });
}

void PasteInParts::stop() {
    if (ended_) return;
    ended_ = true;
    text_ = QString();
    // All the parts are one edit: its undo takes the paste out and puts a replaced selection back.
    if (in_ > 0 && cursor_.document()) cursor_.document()->undo(&cursor_);
    if (onDone) onDone(false, cursor_);
}
