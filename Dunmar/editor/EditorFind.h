#pragma once

#include "editor/TextSearch.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class EditorTextView;
class FindReplaceBar;
class QWidget;

// Find and replace in an editor's text: literal, case-insensitive search with every match
// highlighted and one current match that the arrows move through, wrapping around. The bar opens
// in the editor's page, which places it.
class EditorFind : public QObject {
    Q_OBJECT
public:
    EditorFind(EditorTextView& text, QWidget* page);

    // The bar came or went: the page lays itself out again.
    std::function<void()> onBarShownOrHidden;

    // Opens the bar, or gives its field the keyboard when it is open.
    void showBar();
    // Closes the bar, forgets the matches and gives the text the keyboard.
    void hideBar();
    FindReplaceBar* bar() const { return bar_; }

    void find(const QString& query, bool forward);
    void clearHighlights();
    void replaceCurrentMatch(const QString& replacement);
    void replaceAllMatches(const QString& query, const QString& replacement);
    const std::vector<textsearch::Range>& matches() const { return matches_; }
    int matchIndex() const { return matchIndex_; }

private:
    // What the bar's field holds: the query a replace searches again with.
    QString barQuery() const;
    // The matches of `query` in the text, as ranges of the document.
    std::vector<textsearch::Range> findInDocument(const QString& query) const;

    EditorTextView& text_;
    QWidget* page_;
    FindReplaceBar* bar_ = nullptr;
    std::vector<textsearch::Range> matches_;
    int matchIndex_ = 0;
    QString query_; // what `matches_` were found for
    // Whether `matches_` still are the matches of `query_` in the text as it stands: a next or
    // previous press in a long text then moves through them without reading the text again.
    bool matchesCurrent_ = false;
};
