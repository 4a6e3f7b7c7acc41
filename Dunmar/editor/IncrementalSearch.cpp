#include "editor/IncrementalSearch.h"

#include "editor/LongLines.h"

#include <QTextDocument>
#include <algorithm>
#include <utility>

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
}

void IncrementalSearch::restart() {
    matches_.clear();
    readEnd_ = 0;
    textEnd_ = 0;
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
    std::vector<textsearch::Range> found;
    while (at < slice.size()) {
        const qsizetype match = slice.indexOf(query_, at, Qt::CaseInsensitive);
        if (match < 0) break;
        found.push_back({static_cast<int>(sliceStart + match), static_cast<int>(size)});
        at = match + size;
    }
    from_ = static_cast<int>(sliceStart + at);
    // Text offsets to document positions: the joins up to what was read stand as they stood when
    // it was read (an edit before that point starts the search again), and those beyond lie past
    // every match of this turn.
    found = longlines::toDocument(document_, std::move(found));
    matches_.insert(matches_.end(), found.begin(), found.end());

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
    const int from = std::exchange(readEnd_, to);
    if (to <= from) return {};
    QString text = longlines::textIn(document_, from, to);
    textEnd_ += static_cast<int>(text.size());
    return text;
}
