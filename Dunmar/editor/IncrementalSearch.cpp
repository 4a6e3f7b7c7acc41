#include "editor/IncrementalSearch.h"

#include "editor/LongLines.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

IncrementalSearch::IncrementalSearch(QTextDocument* document, QObject* parent)
    : QObject(parent), document_(document) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &IncrementalSearch::turn);
    if (document)
        connect(document, &QTextDocument::contentsChange, this, &IncrementalSearch::onContentsChange);
}

bool IncrementalSearch::start(const QString& query) {
    cancel();
    query_ = query;
    if (!document_ || query.isEmpty()) return true;
    if (document_->characterCount() < limits_.wholeTextBelow) {
        matches_ = longlines::toDocument(document_, textsearch::findAll(longlines::text(document_), query));
        return true;
    }
    running_ = true;
    restart();
    return false;
}

void IncrementalSearch::cancel() {
    running_ = false;
    timer_.stop();
    matches_ = {};
    carry_ = QString();
    joins_ = {};
}

void IncrementalSearch::restart() {
    matches_.clear();
    readEnd_ = 0;
    textEnd_ = 0;
    joins_.clear();
    carry_.clear();
    carryStart_ = 0;
    from_ = 0;
    timer_.start();
}

void IncrementalSearch::onContentsChange(int position, int, int) {
    // The reported change may begin before the real one (the document folds pending layout changes
    // into it), never after: what lies before it is still the text that was read.
    if (running_ && position < readEnd_) restart();
}

void IncrementalSearch::turn() {
    if (!running_) return;
    if (!document_) {
        cancel();
        return;
    }
    // The document without its closing separator.
    const int length = document_->characterCount() - 1;
    if (readEnd_ > length) {
        restart();
        return;
    }
    const int end = std::min(length, readEnd_ + std::max(limits_.sliceChars, 1));
    QString slice = std::move(carry_);
    slice += read(end);
    const int sliceStart = carryStart_;

    const qsizetype size = query_.size();
    qsizetype at = from_ - sliceStart;
    while (at < slice.size()) {
        const qsizetype found = slice.indexOf(query_, at, Qt::CaseInsensitive);
        if (found < 0) break;
        matches_.push_back(toDocument(static_cast<int>(sliceStart + found), static_cast<int>(size)));
        at = found + size;
    }
    from_ = static_cast<int>(sliceStart + at);

    if (readEnd_ >= length) {
        running_ = false;
        carry_ = QString();
        if (onFinished) onFinished();
        return;
    }
    // A match not yet found begins no earlier than the query's length less one before the end of
    // what was read (one beginning earlier would have been found whole), and not before the last
    // match ended: from there on the text goes into the next slice.
    from_ = std::max(from_, static_cast<int>(textEnd_ - (size - 1)));
    carryStart_ = from_;
    carry_ = slice.mid(carryStart_ - sliceStart);
    timer_.start();
}

QString IncrementalSearch::read(int to) {
    const int from = readEnd_;
    readEnd_ = to;
    if (to <= from) return {};
    QTextCursor range(document_);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    QString text = range.selectedText();
    if (!longlines::mayHaveJoins(document_)) {
        textEnd_ += static_cast<int>(text.size());
        return text.replace(QChar::ParagraphSeparator, u'\n');
    }
    // Each paragraph separator of the range is the break after a block, in order: a line break,
    // or a join that stands for nothing.
    QString out;
    out.reserve(text.size());
    QTextBlock block = document_->findBlock(from);
    for (const QChar c : std::as_const(text)) {
        if (c != QChar::ParagraphSeparator) {
            out += c;
            continue;
        }
        block = block.next();
        if (longlines::isJoined(block))
            joins_.push_back(textEnd_ + static_cast<int>(out.size()));
        else
            out += u'\n';
    }
    textEnd_ += static_cast<int>(out.size());
    return out;
}

textsearch::Range IncrementalSearch::toDocument(int offset, int length) const {
    if (joins_.empty()) return {offset, length};
    // A range that starts at a join starts in the piece after it; one that ends there ends in the
    // piece before. Joins not read yet lie at or after the end of what was read, so beyond the range.
    const int from =
        offset + static_cast<int>(std::upper_bound(joins_.begin(), joins_.end(), offset) - joins_.begin());
    const int to =
        offset + length +
        static_cast<int>(std::lower_bound(joins_.begin(), joins_.end(), offset + length) - joins_.begin());
    return {from, std::max(to - from, 0)};
}
