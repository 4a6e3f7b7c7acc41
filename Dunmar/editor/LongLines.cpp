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
constexpr const char* kMayHaveJoins = "longlinesMayHaveJoins";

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

void insert(QTextCursor& cursor, QStringView text, bool continuesLine) {
    QTextDocument* document = cursor.document();
    cursor.beginEditBlock();
    const QTextCharFormat plain;
    if (continuesLine) insertJoin(cursor);
    // [done, lineStart) is taken but not inserted yet: short lines go in together.
    qsizetype done = 0;
    qsizetype lineStart = 0;
    bool joined = continuesLine;
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        for (qsizetype from = lineStart; lineEnd - from > kPieceLength;) {
            const qsizetype cut = pieceEnd(text, from, from + kPieceLength);
            cursor.insertText(text.mid(done, cut - done).toString(), plain);
            insertJoin(cursor);
            joined = true;
            done = from = cut;
        }
        lineStart = lineEnd + 1;
    }
    if (done < text.size()) cursor.insertText(text.mid(done).toString(), plain);
    cursor.endEditBlock();
    if (joined) document->setProperty(kMayHaveJoins, true);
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

void noteEmptied(QTextDocument* document) {
    document->setProperty(kMayHaveJoins, false);
}

bool isJoined(const QTextBlock& block) {
    return block.charFormat().objectType() == kJoinObjectType;
}

bool mayHaveJoins(const QTextDocument* document) {
    return document->property(kMayHaveJoins).toBool();
}

QString text(const QTextDocument* document) {
    if (!mayHaveJoins(document)) {
        QString raw = document->toRawText();
        raw.replace(QChar::ParagraphSeparator, u'\n');
        return raw;
    }
    QString out;
    out.reserve(document->characterCount());
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        if (block != document->firstBlock() && !isJoined(block)) out += u'\n';
        out += block.text();
    }
    return out;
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
    // Each paragraph separator of the selection is the break after a block, in order.
    QString out;
    out.reserve(selected.size());
    QTextBlock block = document->findBlock(from);
    for (const QChar c : std::as_const(selected)) {
        if (c != QChar::ParagraphSeparator) {
            out += c;
            continue;
        }
        block = block.next();
        if (!isJoined(block)) out += u'\n';
    }
    return out;
}

int textOffset(const QTextDocument* document, int position) {
    if (!mayHaveJoins(document)) return position;
    int joins = 0;
    for (QTextBlock block = document->firstBlock().next(); block.isValid() && block.position() <= position;
         block = block.next())
        joins += isJoined(block) ? 1 : 0;
    return position - joins;
}

std::vector<textsearch::Range> toDocument(const QTextDocument* document,
                                          std::vector<textsearch::Range> ranges) {
    if (!mayHaveJoins(document) || ranges.empty()) return ranges;
    // The text offset of each join, in order.
    std::vector<int> joins;
    for (QTextBlock block = document->firstBlock().next(); block.isValid(); block = block.next())
        if (isJoined(block)) joins.push_back(block.position() - 1 - static_cast<int>(joins.size()));
    if (joins.empty()) return ranges;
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
    int line = 1;
    for (QTextBlock b = document->firstBlock().next(); b.isValid() && b.position() <= block.position();
         b = b.next())
        line += isJoined(b) ? 0 : 1;
    return line;
}

} // namespace longlines
