#include "editor/EditorFind.h"

#include "editor/EditorTextView.h"
#include "editor/FindReplaceBar.h"
#include "editor/LongLines.h"
#include "editor/SyntaxTextStorage.h"

#include <QLineEdit>
#include <QPointer>
#include <QTextDocument>
#include <algorithm>

EditorFind::EditorFind(EditorTextView& text, QWidget* page) : QObject(page), text_(text), page_(page) {
    connect(text_.document(), &QTextDocument::contentsChanged, this, [this] { matchesCurrent_ = false; });
}

void EditorFind::showBar() {
    if (!bar_) {
        bar_ = new FindReplaceBar(page_);
        const QPointer<EditorFind> self(this);
        bar_->onSearch = [self](const QString& query, bool forward) {
            if (self) self->find(query, forward);
        };
        bar_->onReplace = [self](const QString& replacement) {
            if (self) self->replaceCurrentMatch(replacement);
        };
        bar_->onReplaceAll = [self](const QString& query, const QString& replacement) {
            if (self) self->replaceAllMatches(query, replacement);
        };
        bar_->onClose = [self] {
            if (self) self->hideBar();
        };
        bar_->show();
        if (onBarShownOrHidden) onBarShownOrHidden();
    }
    bar_->findField()->setFocus(Qt::ShortcutFocusReason);
}

void EditorFind::hideBar() {
    if (!bar_) return;
    clearHighlights();
    bar_->hide();
    bar_->deleteLater();
    bar_ = nullptr;
    matches_.clear();
    matchesCurrent_ = false;
    matchIndex_ = 0;
    if (onBarShownOrHidden) onBarShownOrHidden();
    text_.setFocus(Qt::OtherFocusReason);
}

void EditorFind::clearHighlights() {
    text_.clearHighlights();
}

QString EditorFind::barQuery() const {
    return bar_ ? bar_->findField()->text() : QString();
}

std::vector<textsearch::Range> EditorFind::findInDocument(const QString& query) const {
    const QTextDocument* document = text_.document();
    return longlines::toDocument(document, textsearch::findAll(SyntaxTextStorage::textOf(document), query));
}

void EditorFind::find(const QString& query, bool forward) {
    clearHighlights();
    // An emptied field only clears the highlights; the last matches and label stay.
    if (query.isEmpty()) return;
    // Reading the whole text costs about half a second in a 40 MB file: done only when the query
    // or the text changed since the last search.
    if (!matchesCurrent_ || query != query_) {
        query_ = query;
        matches_ = findInDocument(query);
        matchesCurrent_ = true;
    }
    const int count = static_cast<int>(matches_.size());
    if (count == 0) {
        if (bar_) bar_->setMatchInfo(0, 0);
        return;
    }
    if (count == 1)
        matchIndex_ = 0;
    else
        matchIndex_ = forward ? (matchIndex_ + 1) % count : (matchIndex_ - 1 + count) % count;
    // The index carries over from the last search, so it may lie beyond a shorter list.
    matchIndex_ = std::clamp(matchIndex_, 0, count - 1);
    const textsearch::Range current = matches_[static_cast<size_t>(matchIndex_)];
    QTextCursor cursor = text_.textCursor();
    cursor.setPosition(current.location);
    cursor.setPosition(current.location + current.length, QTextCursor::KeepAnchor);
    text_.setTextCursor(cursor);
    text_.ensureCursorVisible();
    text_.setFindHighlights(matches_, matchIndex_);
    if (bar_) bar_->setMatchInfo(matchIndex_ + 1, count);
}

void EditorFind::replaceCurrentMatch(const QString& replacement) {
    if (matches_.empty()) return;
    const QString query = query_;
    const QTextDocument* document = text_.document();
    const int length = document->characterCount() - 1;
    textsearch::Range target =
        matches_[static_cast<size_t>(std::clamp<int>(matchIndex_, 0, static_cast<int>(matches_.size()) - 1))];
    // Edits since the search may have moved the text under the stored range: it is replaced only
    // while it still holds the query, else the query is looked for again from there.
    const auto holdsQuery = [&](const textsearch::Range& r) {
        return !query.isEmpty() && r.location + r.length <= length &&
               longlines::textIn(document, r.location, r.location + r.length)
                       .compare(query, Qt::CaseInsensitive) == 0;
    };
    if (!holdsQuery(target)) {
        const std::vector<textsearch::Range> fresh = findInDocument(query);
        if (fresh.empty()) {
            find(barQuery(), true);
            return;
        }
        auto next = std::find_if(fresh.begin(), fresh.end(),
                                 [&](const textsearch::Range& r) { return r.location >= target.location; });
        target = next != fresh.end() ? *next : fresh.front();
    }
    text_.replaceRange(target.location, target.length, replacement);
    matchIndex_ = std::max(matchIndex_ - 1, 0);
    find(barQuery(), true);
}

void EditorFind::replaceAllMatches(const QString& query, const QString& replacement) {
    if (query.isEmpty()) return;
    const std::vector<textsearch::Range> found = findInDocument(query);
    // One edit block: a single undo brings every replaced match back.
    QTextCursor cursor(text_.document());
    cursor.beginEditBlock();
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        cursor.setPosition(it->location);
        cursor.setPosition(it->location + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
    }
    cursor.endEditBlock();
    clearHighlights();
    matches_.clear();
    matchesCurrent_ = false;
    matchIndex_ = 0;
    if (bar_) bar_->setMatchInfo(0, static_cast<int>(found.size()));
}
