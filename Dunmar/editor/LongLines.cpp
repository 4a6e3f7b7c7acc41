#include "editor/LongLines.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// Marks the break that stands for nothing. The object type is the one property of a character's
// format that text typed or pasted next to it never takes over, so no break the user makes can
// turn into a join.
constexpr int kJoinObjectType = QTextFormat::UserObject + 0x4c4c;

void insertJoin(QTextCursor& cursor) {
    QTextCharFormat join;
    join.setObjectType(kJoinObjectType);
    cursor.insertBlock(cursor.blockFormat(), join);
}

// Where the piece of a line that starts at `from` ends, no later than `limit`: after a space or a
// punctuation mark near the limit, where the eye expects a line to wrap; else at the limit, moved
// back off the middle of a surrogate pair.
qsizetype pieceEnd(QStringView text, qsizetype from, qsizetype limit) {
    const qsizetype nearest = from + (limit - from) * 3 / 4;
    for (qsizetype i = limit - 1; i >= nearest; --i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t' || c == u',' || c == u';' || c == u'>' || c == u'}' || c == u']')
            return i + 1;
    }
    if (limit > from + 1 && text[limit - 1].isHighSurrogate()) return limit - 1;
    return limit;
}

} // namespace

namespace longlines {
bool isJoined(const QTextBlock& block);
}

namespace {

using longlines::isJoined;

// Where the joins of a document are, kept up to date from its changes: a walk over every block
// to find them would cost a third of a second in a file of 700,000 lines, at every keystroke.
class JoinIndex : public QObject {
public:
    explicit JoinIndex(QTextDocument* document) : QObject(document), document_(document) {
        setObjectName(QString::fromLatin1(kIndexName));
        connect(document, &QTextDocument::contentsChange, this, &JoinIndex::follow);
    }
    static JoinIndex* of(const QTextDocument* document) {
        return document->findChild<JoinIndex*>(QString::fromLatin1(kIndexName), Qt::FindDirectChildrenOnly);
    }
    // The positions of the joins in the document, in order.
    const std::vector<int>& positions() const { return positions_; }
    // A join was made: from now on, changes are looked through for them (undo brings them back).
    void noteJoinMade() { seenJoins_ = true; }
    bool hasJoins() const { return !positions_.empty(); }

private:
    static constexpr const char* kIndexName = "longlinesJoinIndex";

    // A change replaced [position, position + removed) with `added` characters: the joins in the
    // removed range went, those after it moved, and the added range may hold some (a piece put in,
    // or an undo bringing a join back).
    void follow(int position, int removed, int added) {
        const auto first = std::lower_bound(positions_.begin(), positions_.end(), position);
        const auto last = std::lower_bound(first, positions_.end(), position + removed);
        for (auto it = last; it != positions_.end(); ++it) *it += added - removed;
        auto at = positions_.erase(first, last);
        if (!seenJoins_ || added <= 0) return;
        std::vector<int> found;
        for (QTextBlock block = document_->findBlock(position).next();
             block.isValid() && block.position() - 1 < position + added; block = block.next())
            if (block.position() - 1 >= position && isJoined(block)) found.push_back(block.position() - 1);
        positions_.insert(at, found.begin(), found.end());
    }

    QTextDocument* document_;
    std::vector<int> positions_;
    bool seenJoins_ = false;
};

JoinIndex* indexFor(QTextDocument* document) {
    if (JoinIndex* index = JoinIndex::of(document)) return index;
    // A document tells its changes only once it has a layout.
    document->documentLayout();
    return new JoinIndex(document);
}

} // namespace

namespace longlines {

void track(QTextDocument* document) {
    indexFor(document);
}

void insert(QTextCursor& cursor, QStringView text, bool continuesLine) {
    JoinIndex* index = indexFor(cursor.document());
    if (continuesLine || hasLongLine(text)) index->noteJoinMade();
    cursor.beginEditBlock();
    const QTextCharFormat plain;
    if (continuesLine) insertJoin(cursor);
    // [done, lineStart) is taken but not inserted yet: short lines go in together.
    qsizetype done = 0;
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        for (qsizetype from = lineStart; lineEnd - from > kPieceLength;) {
            const qsizetype cut = pieceEnd(text, from, from + kPieceLength);
            cursor.insertText(text.mid(done, cut - done).toString(), plain);
            insertJoin(cursor);
            done = from = cut;
        }
        lineStart = lineEnd + 1;
    }
    if (done < text.size()) cursor.insertText(text.mid(done).toString(), plain);
    cursor.endEditBlock();
}

bool hasLongLine(QStringView text) {
    for (qsizetype lineStart = 0; lineStart < text.size();) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        if (lineEnd - lineStart > kPieceLength) return true;
        lineStart = lineEnd + 1;
    }
    return false;
}

bool isJoined(const QTextBlock& block) {
    return block.charFormat().objectType() == kJoinObjectType;
}

QTextBlock firstPiece(QTextBlock block) {
    while (isJoined(block) && block.previous().isValid()) block = block.previous();
    return block;
}

QTextBlock lastPiece(QTextBlock block) {
    while (block.next().isValid() && isJoined(block.next())) block = block.next();
    return block;
}

bool mayHaveJoins(const QTextDocument* document) {
    const JoinIndex* index = JoinIndex::of(document);
    return index && index->hasJoins();
}

QString text(const QTextDocument* document) {
    QString raw = document->toRawText();
    const JoinIndex* index = JoinIndex::of(document);
    if (index && index->hasJoins()) {
        // The joins leave, in place: each character moves back by the joins before it.
        qsizetype to = 0;
        qsizetype from = 0;
        for (const int join : index->positions()) {
            if (join >= raw.size()) break;
            const qsizetype length = join - from;
            if (to != from) std::copy(raw.cbegin() + from, raw.cbegin() + join, raw.begin() + to);
            to += length;
            from = join + 1;
        }
        if (to != from) std::copy(raw.cbegin() + from, raw.cend(), raw.begin() + to);
        raw.truncate(to + (raw.size() - from));
    }
    raw.replace(QChar::ParagraphSeparator, u'\n');
    return raw;
}

QString textIn(const QTextDocument* document, int from, int to) {
    // A cursor only reads: it takes the text of a range without copying whole blocks.
    QTextCursor range(const_cast<QTextDocument*>(document));
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    QString selected = range.selectedText();
    if (!mayHaveJoins(document)) {
        selected.replace(QChar::ParagraphSeparator, u'\n');
        return selected;
    }
    // Each paragraph separator of the selection stands where the range's start and its place in
    // the selection say; the joins among them stand for nothing.
    const std::vector<int>& joins = JoinIndex::of(document)->positions();
    QString out;
    out.reserve(selected.size());
    for (qsizetype i = 0; i < selected.size(); ++i) {
        const QChar c = selected[i];
        if (c != QChar::ParagraphSeparator)
            out += c;
        else if (!std::binary_search(joins.begin(), joins.end(), from + static_cast<int>(i)))
            out += u'\n';
    }
    return out;
}

int textOffset(const QTextDocument* document, int position) {
    const JoinIndex* index = JoinIndex::of(document);
    if (!index) return position;
    const std::vector<int>& joins = index->positions();
    return position -
           static_cast<int>(std::lower_bound(joins.begin(), joins.end(), position) - joins.begin());
}

int position(const QTextDocument* document, int offset) {
    return toDocument(document, {{offset, 0}}).front().location;
}

std::vector<textsearch::Range> toDocument(const QTextDocument* document,
                                          std::vector<textsearch::Range> ranges) {
    if (!mayHaveJoins(document) || ranges.empty()) return ranges;
    // The text offset of each join, in order.
    std::vector<int> joins = JoinIndex::of(document)->positions();
    for (size_t j = 0; j < joins.size(); ++j) joins[j] -= static_cast<int>(j);
    // A range that starts at a join starts in the piece after it; one that ends there ends in the
    // piece before.
    const auto start = [&joins](int offset) {
        return offset +
               static_cast<int>(std::upper_bound(joins.begin(), joins.end(), offset) - joins.begin());
    };
    const auto end = [&joins](int offset) {
        return offset +
               static_cast<int>(std::lower_bound(joins.begin(), joins.end(), offset) - joins.begin());
    };
    for (textsearch::Range& range : ranges) {
        const int from = start(range.location);
        range.length = std::max(end(range.location + range.length) - from, 0);
        range.location = from;
    }
    return ranges;
}

int lineNumber(const QTextBlock& block) {
    const QTextDocument* document = block.document();
    if (!document || !mayHaveJoins(document)) return block.blockNumber() + 1;
    const std::vector<int>& joins = JoinIndex::of(document)->positions();
    return block.blockNumber() + 1 -
           static_cast<int>(std::lower_bound(joins.begin(), joins.end(), block.position()) - joins.begin());
}

} // namespace longlines
