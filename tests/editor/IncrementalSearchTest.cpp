// A search of a long text read a slice at a time finds exactly what one search of the whole text
// finds: across slice borders, for queries spanning lines or the pieces of a long line, around
// surrogate pairs, and while the text is edited before, inside and after the part already read.
#include "editor/IncrementalSearch.h"

#include "EditorTestSupport.h"
#include "editor/LongLines.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using editortest::runUntil;

namespace {

std::vector<textsearch::Range> wholeTextMatches(const QTextDocument& document, const QString& query) {
    return longlines::toDocument(&document, textsearch::findAll(longlines::text(&document), query));
}

// The text as a file's comes in: a line longer than a piece as pieces.
void fill(QTextDocument& document, const QString& text) {
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    QTextCursor cursor(&document);
    longlines::insert(cursor, text);
}

// A line of more than one piece, with a cut after one of its spaces or commas.
QString longLine(const QString& unit) {
    return unit.repeated(static_cast<int>(longlines::kPieceLength / unit.size()) + 20);
}

// Searches in slices of `sliceChars`, however short the text; `betweenTurns` runs before each turn
// with the position the search has read up to.
std::vector<textsearch::Range>
searchInSlices(QTextDocument& document, const QString& query, int sliceChars,
               const std::function<void(int turn, int searched)>& betweenTurns = {}) {
    IncrementalSearch search(&document);
    search.setLimits({.wholeTextBelow = 0, .sliceChars = sliceChars});
    bool finished = false;
    search.onFinished = [&] { finished = true; };
    if (search.start(query)) return search.takeMatches();
    for (int turn = 0; !finished; ++turn) {
        if (betweenTurns) betweenTurns(turn, search.searched());
        const int searched = search.searched();
        if (!runUntil([&] { return finished || search.searched() != searched; })) break;
    }
    EXPECT_TRUE(finished) << qPrintable(query);
    return search.takeMatches();
}

const struct {
    const char* name;
    QString text;
    QString query;
} kCases[] = {
    {"case ignored", QStringLiteral("AB ab aB xAbx"), QStringLiteral("ab")},
    {"never overlapping", QStringLiteral("aaaaaaa aaa"), QStringLiteral("aa")},
    {"one character", QStringLiteral("e\ne e\n\ne"), QStringLiteral("E")},
    {"line break", QStringLiteral("a\n\nb\n"), QStringLiteral("\n")},
    {"spanning lines", QStringLiteral("one\ntwo one\nTWO\none\ntwo"), QStringLiteral("one\ntwo")},
    {"spanning empty lines", QStringLiteral("x\n\n\ny\n\n\n\n"), QStringLiteral("\n\n")},
    {"longer than the text", QStringLiteral("abc"), QStringLiteral("abcd")},
    {"the whole text", QStringLiteral("ab\ncd"), QStringLiteral("AB\nCD")},
    {"no match", QStringLiteral("Straße"), QStringLiteral("SS")},
    {"line separator inside a line", QStringLiteral("a\u2028b a\u2028b"), QStringLiteral("\u2028b")},
    {"letters outside the basic plane", QStringLiteral("\U00010400x\U00010428\U00010400"),
     QStringLiteral("\U00010428")},
    {"a lone low surrogate", QStringLiteral("\U0001F600a\U0001F600"), QString(QChar(0xDE00))},
    {"empty text", QString(), QStringLiteral("a")},
    {"across the pieces of a long line", QStringLiteral("ab, c\n") + longLine(QStringLiteral("ab, c")),
     QStringLiteral(", cab")},
    {"a line break after a long line", longLine(QStringLiteral("x yz ")) + QStringLiteral("\nx\nyz"),
     QStringLiteral("Z\nX")},
};

} // namespace

TEST(IncrementalSearch, FindsWhatTheWholeTextSearchFinds) {
    for (const auto& c : kCases) {
        QTextDocument document;
        fill(document, c.text);
        const std::vector<textsearch::Range> expected = wholeTextMatches(document, c.query);
        for (const int slice : {1, 2, 3, 5, 1 << 18})
            EXPECT_EQ(searchInSlices(document, c.query, slice), expected)
                << c.name << ", slices of " << slice;
    }
}

TEST(IncrementalSearch, AnEditWhileItSearchesIsFoundAsTheTextStands) {
    // Edits just before, at and after the place the search has read up to, where one stale
    // character would count; seeded, so every run makes the same ones.
    std::mt19937 random(52);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const QString queries[] = {QStringLiteral("cat"), QStringLiteral("t\nc"), QStringLiteral("a")};
    const QString alphabet = QStringLiteral("cat \n");
    for (int round = 0; round < 360; ++round) {
        // One round in six has a long line, read in slices that end before, at and after its join.
        const bool pieces = round % 6 == 5;
        QTextDocument document;
        fill(document,
             pieces ? QStringLiteral("cat\n") + longLine(QStringLiteral("ca t, ")) + QStringLiteral("\ncat")
                    : QStringLiteral("cat\ncatcat at ca\nt cat ").repeated(3));
        int join = -1;
        for (QTextBlock block = document.firstBlock(); block.isValid() && join < 0; block = block.next())
            if (longlines::isJoined(block)) join = block.position() - 1;
        ASSERT_EQ(join >= 0, pieces);
        const QString& query = queries[round % 3];
        const int editAtTurn = pick(pieces ? 6 : 12);
        const int slice = pieces ? 1500 + pick(2000) : 1 + pick(5);
        const auto found = searchInSlices(document, query, slice, [&](int turn, int searched) {
            if (turn != editAtTurn) return;
            const int length = document.characterCount() - 1;
            const int near = pieces && pick(2) == 0 ? join : searched;
            const int at = std::clamp(near + pick(7) - 3, 0, length);
            QString inserted;
            for (int n = pick(3); n > 0; --n) inserted += alphabet[pick(static_cast<int>(alphabet.size()))];
            QTextCursor cursor(&document);
            cursor.setPosition(at);
            cursor.setPosition(std::min(at + pick(3), length), QTextCursor::KeepAnchor);
            cursor.insertText(inserted);
        });
        ASSERT_EQ(found, wholeTextMatches(document, query)) << "round " << round;
    }
}
