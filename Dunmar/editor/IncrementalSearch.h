#pragma once

#include "editor/TextSearch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

class QTextDocument;

// Every match of a query in a document, as textsearch::findAll finds them in the document's text
// (lines joined by '\n', the pieces of a long line by nothing) and as ranges of the document,
// without holding the GUI thread: a long text is read and searched a slice at a time, a few
// milliseconds per turn of the event loop, and never copied whole. A change to the text the search
// has already read starts it again from the top; a change further on is read when the search gets
// there.
class IncrementalSearch : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // Texts shorter than this (in characters) are searched at once, in about ten milliseconds
        // at most: what is pressed then has its matches at hand straight away.
        int wholeTextBelow = 1 << 20;
        // Characters read and searched per turn of the event loop: two or three milliseconds.
        int sliceChars = 1 << 18;
    };

    explicit IncrementalSearch(QTextDocument* document, QObject* parent = nullptr);

    void setLimits(const Limits& limits) { limits_ = limits; }

    // Searches for `query` (not empty), in place of any search under way. True when the search
    // finished before returning; otherwise `onFinished` says when it has.
    bool start(const QString& query);
    void cancel();
    bool isRunning() const { return running_; }
    // How far into the text the search under way has read.
    int searched() const { return readEnd_; }
    // The query of the search under way or last finished.
    const QString& query() const { return query_; }
    // The matches of the search that finished, handed over once.
    std::vector<textsearch::Range> takeMatches() { return std::exchange(matches_, {}); }

    std::function<void()> onFinished;

private:
    void restart();
    void turn();
    // The text of the document positions [readEnd_, to), as the file spells it.
    QString read(int to);
    void onContentsChange(int position, int removed, int added);

    QPointer<QTextDocument> document_;
    Limits limits_;
    QString query_;
    bool running_ = false;
    std::vector<textsearch::Range> matches_;
    // Where in the document the next unread character lies, and where in the text.
    int readEnd_ = 0;
    int textEnd_ = 0;
    // The end of what was read that a match may still begin in (at most the query's length less
    // one), and the text offset of its first character.
    QString carry_;
    int carryStart_ = 0;
    // Where in the text the next match may begin: after the last match, so that matches never
    // overlap.
    int from_ = 0;
    QTimer timer_;
};
