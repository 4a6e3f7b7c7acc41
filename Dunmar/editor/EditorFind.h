#pragma once

#include "editor/IncrementalSearch.h"
#include "editor/TextSearch.h"

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class EditorTextView;
class FindReplaceBar;
class QWidget;

// Find and replace in an editor's text: literal, case-insensitive search with every match
// highlighted and one current match that the arrows move through, wrapping around. The bar opens
// in the editor's page, which places it.
//
// A long text is searched in slices while the window goes on answering. What is pressed meanwhile
// (more keys in the field, the arrows, Replace, All) waits in order and is done as soon as the
// matches it needs are in, each exactly as it would have been done with them at hand; a newer
// query takes the place of one still being searched for, and its key still moves the current
// match on as each key does.
class EditorFind : public QObject {
    Q_OBJECT
public:
    EditorFind(EditorTextView& text, QWidget* page);

    // The bar came or went: the page lays itself out again.
    std::function<void()> onBarShownOrHidden;

    // Opens the bar, or gives its field the keyboard when it is open.
    void showBar();
    // Closes the bar, forgets the matches and what still waited for a search, and gives the text
    // the keyboard.
    void hideBar();
    FindReplaceBar* bar() const { return bar_; }

    void find(const QString& query, bool forward);
    void clearHighlights();
    void replaceCurrentMatch(const QString& replacement);
    void replaceAllMatches(const QString& query, const QString& replacement);
    const std::vector<textsearch::Range>& matches() const { return *matches_; }
    int matchIndex() const { return matchIndex_; }
    // Whether something pressed still waits for a search of a long text to finish.
    bool isSearching() const { return !waiting_.empty(); }
    IncrementalSearch& search() { return search_; }

private:
    // Moves the current match by `steps` among the matches of `query` and shows it.
    struct Select {
        QString query;
        int steps = 0;
    };
    // The emptied field: only the highlights go.
    struct Clear {};
    struct Replace {
        QString replacement;
        QString fieldQuery; // searched for again once replaced
        // Settled when the replace's turn comes: the query of the matches at hand, and either the
        // current match to replace or, when edits have moved the text under it, where it was.
        bool prepared = false;
        QString query;
        std::optional<textsearch::Range> target;
        std::optional<textsearch::Range> moved;
    };
    struct ReplaceAll {
        QString query;
        QString replacement;
    };
    using Action = std::variant<Select, Clear, Replace, ReplaceAll>;

    // What the bar's field holds: the query a replace searches again with.
    QString barQuery() const;
    void request(Action action);
    // Does what waits, in order, as far as the matches at hand allow; starts the search that the
    // next one needs.
    void process();
    // The query whose matches in the text as it stands `action` needs, if any.
    const QString* neededQuery(Action& action);
    void run(Action& action);
    void select(int steps);
    void replace(Replace& action);
    void replaceAll(const ReplaceAll& action);
    bool holdsQuery(const textsearch::Range& range, const QString& query) const;
    void adopt(std::vector<textsearch::Range> found);
    static std::shared_ptr<const std::vector<textsearch::Range>> noMatches();

    EditorTextView& text_;
    QWidget* page_ = nullptr;
    FindReplaceBar* bar_ = nullptr;
    IncrementalSearch search_;
    std::deque<Action> waiting_;
    bool processing_ = false;
    // Shared with the text view, which draws the ones on screen.
    std::shared_ptr<const std::vector<textsearch::Range>> matches_ = noMatches();
    int matchIndex_ = 0;
    QString query_; // what `matches_` were found for
    // Whether `matches_` still are the matches of `query_` in the text as it stands: a next or
    // previous press in a long text then moves through them without reading the text again.
    bool matchesCurrent_ = false;
    // The caret was put somewhere else since the last press: matches that come in later are shown
    // without taking the caret (and the next typed key) away from there.
    bool caretMoved_ = false;
    bool movingCaret_ = false;
};
