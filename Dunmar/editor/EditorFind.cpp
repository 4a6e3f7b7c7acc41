/*
 * Runs find and replace for one editor text by queuing each bar press as an Action in waiting_ and
 * carrying the queue out in order in process(). When an action needs fresh matches for its query,
 * the incremental search is started and the queue waits; once the search finishes, onFinished
 * adopts its matches and calls process() again. matches_ is an immutable shared list, handed to
 * the text view for highlighting and replaced whole on each adoption. An edit clears
 * matchesCurrent_, so the next press that needs matches searches again instead of trusting old
 * ranges. movingCaret_ keeps the caret moves made here from counting as the user's, which
 * caretMoved_ records.
 */
#include "editor/EditorFind.h"

#include "editor/EditorTextView.h"
#include "editor/FindReplaceBar.h"
#include "editor/LongLines.h"

#include <QLineEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

EditorFind::EditorFind(EditorTextView& text, QWidget* page)
    : QObject(page), text_(text), page_(page), search_(text.document()) {
    // Any edit makes the stored matches stale.
    connect(text_.document(), &QTextDocument::contentsChanged, this, [this] { matchesCurrent_ = false; });
    // Moves made here happen while movingCaret_ is set, so only the user's own moves count.
    connect(&text_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!movingCaret_) caretMoved_ = true;
    });
    // A sliced search has finished: take its matches and go on with what waited for them.
    search_.onFinished = [this] {
        adopt(search_.takeMatches());
        process();
    };
}

void EditorFind::showBar() {
    if (!bar_) {
        bar_ = new FindReplaceBar(page_);
        // Each bar callback checks that this object still exists before acting.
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
        // Only the first opening notifies; later calls just give the field focus again.
        if (onBarShownOrHidden) onBarShownOrHidden();
    }
    bar_->findField()->setFocus(Qt::ShortcutFocusReason);
}

void EditorFind::hideBar() {
    if (!bar_) return;
    // The waiting actions and the running search both go, so nothing pressed earlier acts on the
    // text after the bar closes.
    waiting_.clear();
    search_.cancel();
    clearHighlights();
    bar_->hide();
    // Deleted later, because hideBar may be called from the bar's own onClose.
    bar_->deleteLater();
    bar_ = nullptr;
    matches_ = noMatches();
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

void EditorFind::find(const QString& query, bool forward) {
    clearHighlights();
    // An emptied field only clears the highlights; the last matches and label stay.
    if (query.isEmpty())
        request(Clear{});
    else
        request(Select{query, forward ? 1 : -1});
}

void EditorFind::replaceCurrentMatch(const QString& replacement) {
    Replace replace;
    replace.replacement = replacement;
    // Read at the press, so the search after the replace uses the field as it stood then.
    replace.fieldQuery = barQuery();
    request(std::move(replace));
}

void EditorFind::replaceAllMatches(const QString& query, const QString& replacement) {
    if (query.isEmpty()) return;
    request(ReplaceAll{query, replacement});
}

void EditorFind::request(Action action) {
    // A press asks for the caret at its match again, wherever the user had put it.
    caretMoved_ = false;
    if (auto* newer = std::get_if<Select>(&action)) {
        // What waits only to be shown would be shown and replaced at once: the newer query takes
        // its place, and moves the current match on by the steps it would have moved it.
        while (!waiting_.empty() && (std::holds_alternative<Select>(waiting_.back()) ||
                                     std::holds_alternative<Clear>(waiting_.back()))) {
            // Two waiting Selects of +1 each, followed by a new +1, are dropped, and the new
            // Select moves by 3.
            if (const auto* earlier = std::get_if<Select>(&waiting_.back())) newer->steps += earlier->steps;
            waiting_.pop_back();
        }
    }
    waiting_.push_back(std::move(action));
    process();
}

void EditorFind::process() {
    // Re-entry, from run() or from a search that finishes at once, is ignored; the outer loop
    // picks up whatever was added.
    if (processing_) return;
    processing_ = true;
    while (!waiting_.empty()) {
        if (const QString* query = neededQuery(waiting_.front());
            query && !(matchesCurrent_ && query_ == *query)) {
            // The same query is already being searched for: wait for onFinished.
            if (search_.isRunning() && search_.query() == *query) break;
            // When start gives false, the search finishes later; when it gives true, its matches
            // are ready now.
            if (!search_.start(*query)) break;
            adopt(search_.takeMatches());
        }
        Action action = std::move(waiting_.front());
        waiting_.pop_front();
        run(action);
    }
    // Nothing waits for a search still under way (the bar was emptied of what asked for it).
    if (waiting_.empty()) search_.cancel();
    processing_ = false;
}

const QString* EditorFind::neededQuery(Action& action) {
    if (auto* shown = std::get_if<Select>(&action)) return &shown->query;
    if (auto* all = std::get_if<ReplaceAll>(&action)) return &all->query;
    auto* replace = std::get_if<Replace>(&action);
    if (!replace) return nullptr;
    // Settled only on the first pass, so a pass after a wait keeps the same target.
    if (!replace->prepared) {
        replace->prepared = true;
        replace->query = query_;
        if (const std::vector<textsearch::Range>& found = *matches_; !found.empty()) {
            // Clamped because the index may lie beyond a shorter list: index 5 with 3 matches
            // picks the third.
            replace->target = found[static_cast<size_t>(
                std::clamp<int>(matchIndex_, 0, static_cast<int>(found.size()) - 1))];
            // Edits since the search may have moved the text under the stored match: the query's
            // matches in the text as it stands say what to replace instead.
            if (!matchesCurrent_ && !holdsQuery(*replace->target, replace->query))
                replace->moved = std::exchange(replace->target, std::nullopt);
        }
    }
    // Only a moved target needs a new search of the same query; a replace with a target, or with
    // none, runs at once.
    return replace->moved ? &replace->query : nullptr;
}

void EditorFind::run(Action& action) {
    if (const auto* shown = std::get_if<Select>(&action))
        select(shown->steps);
    else if (std::holds_alternative<Clear>(action))
        clearHighlights();
    else if (auto* one = std::get_if<Replace>(&action))
        replace(*one);
    else if (const auto* all = std::get_if<ReplaceAll>(&action))
        replaceAll(*all);
}

void EditorFind::select(int steps) {
    const int count = static_cast<int>(matches_->size());
    if (count == 0) {
        if (bar_) bar_->setMatchInfo(0, 0);
        return;
    }
    // The index carries over from the last search, so it may lie beyond a shorter list.
    matchIndex_ = count == 1 ? 0 : ((matchIndex_ + steps) % count + count) % count;
    const textsearch::Range current = (*matches_)[static_cast<size_t>(matchIndex_)];
    // After the user has moved the caret, the match is highlighted but the caret stays where it
    // is.
    if (!caretMoved_) {
        movingCaret_ = true;
        QTextCursor cursor = text_.textCursor();
        cursor.setPosition(current.location);
        cursor.setPosition(current.location + current.length, QTextCursor::KeepAnchor);
        text_.setTextCursor(cursor);
        text_.ensureCursorVisible();
        movingCaret_ = false;
    }
    text_.setFindHighlights(matches_, matchIndex_);
    // The label is one-based: index 2 of 5 shows 3 of 5.
    if (bar_) bar_->setMatchInfo(matchIndex_ + 1, count);
}

void EditorFind::replace(Replace& action) {
    std::optional<textsearch::Range> target = action.target;
    if (action.moved) {
        // The old place may still hold the query's text; if so, the replace happens there.
        if (holdsQuery(*action.moved, action.query)) {
            target = action.moved;
        } else if (const std::vector<textsearch::Range>& fresh = *matches_; !fresh.empty()) {
            // Otherwise the first fresh match at or after the old place is used, wrapping round to
            // the first match.
            auto next = std::find_if(fresh.begin(), fresh.end(), [&](const textsearch::Range& r) {
                return r.location >= action.moved->location;
            });
            target = next != fresh.end() ? *next : fresh.front();
        }
    }
    if (target) {
        movingCaret_ = true;
        text_.replaceRange(target->location, target->length, action.replacement);
        movingCaret_ = false;
        // Steps back one, so the +1 Select queued below lands on the match that followed the
        // replaced one.
        matchIndex_ = std::max(matchIndex_ - 1, 0);
    } else if (!action.moved) {
        return; // no match to replace
    }
    // The search again, before anything that waits behind the replace.
    clearHighlights();
    // Pushed to the front, so the new search comes before anything that was already waiting.
    if (action.fieldQuery.isEmpty())
        waiting_.push_front(Clear{});
    else
        waiting_.push_front(Select{action.fieldQuery, 1});
}

void EditorFind::replaceAll(const ReplaceAll& action) {
    // Takes the list out, so the highlights and later steps no longer see the replaced ranges.
    const std::shared_ptr<const std::vector<textsearch::Range>> kept = std::exchange(matches_, noMatches());
    const std::vector<textsearch::Range>& found = *kept;
    // One edit block: a single undo brings every replaced match back.
    movingCaret_ = true;
    QTextCursor cursor(text_.document());
    cursor.beginEditBlock();
    // Works from last to first, so each insert leaves the earlier ranges' positions valid.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        cursor.setPosition(it->location);
        cursor.setPosition(it->location + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(action.replacement);
    }
    cursor.endEditBlock();
    movingCaret_ = false;
    clearHighlights();
    matchesCurrent_ = false;
    matchIndex_ = 0;
    // Reports the number replaced, with no current match.
    if (bar_) bar_->setMatchInfo(0, static_cast<int>(found.size()));
}

bool EditorFind::holdsQuery(const textsearch::Range& range, const QString& query) const {
    // characterCount includes the closing paragraph separator, hence the minus one.
    const int length = text_.document()->characterCount() - 1;
    if (query.isEmpty() || range.location < 0 || range.length <= 0 || range.location + range.length > length)
        return false;
    // Case-insensitive, like the search itself.
    return longlines::textIn(text_.document(), range.location, range.location + range.length)
               .compare(query, Qt::CaseInsensitive) == 0;
}

void EditorFind::adopt(std::vector<textsearch::Range> found) {
    // query_ comes from the search, so it names the query these matches were found for.
    query_ = search_.query();
    matches_ = std::make_shared<const std::vector<textsearch::Range>>(std::move(found));
    matchesCurrent_ = true;
}

std::shared_ptr<const std::vector<textsearch::Range>> EditorFind::noMatches() {
    // One empty list shared by every instance; it is const, so nothing can change it.
    static const auto none = std::make_shared<const std::vector<textsearch::Range>>();
    return none;
}
