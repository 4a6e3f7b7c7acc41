#pragma once

#include "editor/TextSearch.h"

#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <vector>

class QTextCursor;
class QTextDocument;

// A line of many thousands of characters (a minified script, a log without line breaks) held in
// the document as pieces: the view lays a block out whole, again after every edit in it, and a
// block of 40 million characters takes seconds and a gigabyte each time. Each piece after the
// first is a block of its own, joined to the one before by a break that stands for no character
// of the text. The join is the format of that break, so it goes with the break when an edit
// removes it and comes back with it on undo; a break typed or pasted is never one.
//
// Positions in the document count the joins; offsets in the text do not. Whatever reads the text
// or takes positions from it goes through here.
namespace longlines {

// A line longer than this goes in as pieces of at most this many characters (UTF-16 code units).
// Small enough that laying a piece out after an edit in it takes a few milliseconds, and no larger
// than the runs the view shapes text in: a run is cut after 4096 code units even where that parts
// a character outside the first plane (an emoji) in two, which then shows as two unknown signs.
inline constexpr qsizetype kPieceLength = 4096;

// Inserts `text` at the cursor as one edit, each line longer than kPieceLength in pieces.
// `continuesLine`: the cursor stands at the end of a piece, and the text goes on with the same
// line (it begins with a join).
void insert(QTextCursor& cursor, QStringView text, bool continuesLine = false);

// Whether `text` has a line that insert would cut into pieces.
bool hasLongLine(QStringView text);
// Keeps count of the document's joins from now on. Called before anything else follows the
// document's changes, so that those that ask where the joins are get the answer after the change.
void track(QTextDocument* document);

// The break before `block` is a join.
bool isJoined(const QTextBlock& block);
// The first and the last piece of the line `block` belongs to (`block` itself for a short line).
QTextBlock firstPiece(QTextBlock block);
QTextBlock lastPiece(QTextBlock block);
// The document holds joins (only then do the functions below have anything to map).
bool mayHaveJoins(const QTextDocument* document);

// The text as the file holds it: a line break for each break but the joins.
QString text(const QTextDocument* document);
// The text of the document positions [from, to), spelled the same way.
QString textIn(const QTextDocument* document, int from, int to);
// The text offset at a document position.
int textOffset(const QTextDocument* document, int position);
// The document position of a text offset (at a join: the start of the piece after it).
int position(const QTextDocument* document, int offset);
// Ranges of the text as ranges of the document (a range over a join takes the join in).
std::vector<textsearch::Range> toDocument(const QTextDocument* document,
                                          std::vector<textsearch::Range> ranges);
// The number of the line of the text that `block` belongs to, from 1.
int lineNumber(const QTextBlock& block);

} // namespace longlines
