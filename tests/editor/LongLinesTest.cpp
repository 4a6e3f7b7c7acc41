// A line of many thousands of characters is held as pieces joined by breaks that are no part of
// the text: whatever goes in comes out the same, and every way of editing, finding, copying or
// numbering lines sees the text, not the pieces.
#include "editor/LongLines.h"

#include "EditorTestSupport.h"
#include "editor/LineGutterView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace editortest;

namespace {

// Words of every width: ASCII, two and three UTF-8 bytes, and a character outside the first plane
// (a surrogate pair), so that cuts fall next to, and would fall inside, each of them.
QString longLine(qsizetype size, const QString& unit = QStringLiteral("ab é€ 😀 x,")) {
    QString line;
    while (line.size() < size) line += unit;
    return line;
}

int joinCount(const QTextDocument* document) {
    int joins = 0;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
        joins += longlines::isJoined(block) ? 1 : 0;
    return joins;
}

// No piece is longer than a piece may be, and none ends inside a surrogate pair.
void expectWellCut(const QTextDocument* document) {
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        EXPECT_LE(text.size(), longlines::kPieceLength) << "block " << block.blockNumber();
        EXPECT_FALSE(!text.isEmpty() && text.back().isHighSurrogate()) << "block " << block.blockNumber();
    }
}

// Equal texts; a failure names where they part instead of printing both.
testing::AssertionResult same(const QString& actual, const QString& expected) {
    const qsizetype n = std::min(actual.size(), expected.size());
    qsizetype i = 0;
    while (i < n && actual[i] == expected[i]) ++i;
    if (i == n && actual.size() == expected.size()) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "they part at " << i << " of " << actual.size() << " / " << expected.size() << ": \""
           << actual.mid(i, 20).toStdString() << "\" for \"" << expected.mid(i, 20).toStdString() << "\"";
}

} // namespace

TEST(LongLines, WhatGoesInComesOutTheSame) {
    const QString line = longLine(3 * longlines::kPieceLength + 17);
    const struct {
        const char* name;
        QString text;
        int joins;
    } cases[] = {
        {"short lines only", QStringLiteral("a\nb\n\nc"), 0},
        {"one long line", line, 3},
        {"a long line among short ones, ending with a break",
         QStringLiteral("x\n") + line + QStringLiteral("\ny\n"), 3},
        {"no place to break but anywhere", QString(2 * longlines::kPieceLength + 1, QLatin1Char('z')), 2},
        {"nothing but surrogate pairs", longLine(longlines::kPieceLength + 5, QStringLiteral("😀")), 1},
        {"a line exactly a piece long",
         QString(longlines::kPieceLength, QLatin1Char('q')) + QStringLiteral("\n"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorView view;
        view.setContent(c.text);
        const QTextDocument* document = view.textView()->document();
        EXPECT_TRUE(same(view.text(), c.text));
        EXPECT_EQ(joinCount(document), c.joins);
        expectWellCut(document);
        EXPECT_FALSE(view.isDirty());
        EXPECT_FALSE(document->isUndoAvailable()) << "putting a text in is no edit";
        // In slices, each going on with the line the last one left unfinished.
        QTextDocument slices;
        QTextCursor cursor(&slices);
        for (qsizetype from = 0, end = 0; from < c.text.size(); from = end) {
            end = std::min(from + 5000, c.text.size());
            if (end < c.text.size() && c.text[end - 1].isHighSurrogate()) ++end;
            longlines::insert(cursor, QStringView(c.text).mid(from, end - from),
                              from > 0 && c.text[from - 1] != u'\n');
        }
        EXPECT_TRUE(same(longlines::text(&slices), c.text));
        expectWellCut(&slices);
    }
}

TEST(LongLines, EditsAroundAJoinChangeTheTextAsTheyWouldWithinALine) {
    // (One code unit a character, so that the expected texts count as the keys do.)
    const QString line = longLine(2 * longlines::kPieceLength, QStringLiteral("abc de, "));
    EditorView view;
    view.resize(600, 400);
    view.show();
    view.setContent(QStringLiteral("top\n") + line + QStringLiteral("\nend"));
    QTextDocument* document = view.textView()->document();
    const QTextBlock piece = document->findBlockByNumber(2);
    ASSERT_TRUE(longlines::isJoined(piece));
    const int join = piece.position(); // the first position of the second piece
    const int offset = longlines::textOffset(document, join);
    const QString before = view.text();

    // Backspace at a piece's start takes the character before the join; Delete at the end of the
    // piece before takes the one after it; each is one step for undo.
    setCaret(view, join);
    QTest::keyClick(view.textView(), Qt::Key_Backspace);
    EXPECT_TRUE(same(view.text(), QString(before).remove(offset - 1, 1)));
    view.textView()->undo();
    EXPECT_TRUE(same(view.text(), before));
    EXPECT_TRUE(longlines::isJoined(document->findBlockByNumber(2))) << "undo brings the join back";
    setCaret(view, join - 1);
    QTest::keyClick(view.textView(), Qt::Key_Delete);
    EXPECT_TRUE(same(view.text(), QString(before).remove(offset, 1)));
    view.textView()->undo();
    EXPECT_TRUE(same(view.text(), before));

    // A break typed anywhere in a piece, at its start, or after text typed into an emptied piece,
    // is a line break of the text.
    setCaret(view, join + 3);
    QTest::keyClick(view.textView(), Qt::Key_Return);
    EXPECT_TRUE(same(view.text(), QString(before).insert(offset + 3, u'\n')));
    view.textView()->undo();
    setCaret(view, join);
    QTest::keyClick(view.textView(), Qt::Key_Return);
    EXPECT_TRUE(same(view.text(), QString(before).insert(offset, u'\n')));
    view.textView()->undo();
    EXPECT_TRUE(same(view.text(), before));
    QTextCursor emptied(document);
    const QTextBlock second = document->findBlockByNumber(2);
    const int secondLength = second.length() - 1;
    emptied.setPosition(second.position());
    emptied.setPosition(second.position() + secondLength, QTextCursor::KeepAnchor);
    view.textView()->setTextCursor(emptied);
    QTest::keyClicks(view.textView(), QStringLiteral("new"));
    QTest::keyClick(view.textView(), Qt::Key_Return);
    QTest::keyClicks(view.textView(), QStringLiteral("line"));
    const QString expected =
        before.left(offset) + QStringLiteral("new\nline") + before.mid(offset + secondLength);
    EXPECT_TRUE(same(view.text(), expected));

    // A selection over a join typed over, and undone.
    view.textView()->undo();
    view.textView()->undo();
    view.textView()->undo();
    ASSERT_TRUE(same(view.text(), before));
    QTextCursor across(document);
    across.setPosition(join - 2);
    across.setPosition(join + 2, QTextCursor::KeepAnchor);
    view.textView()->setTextCursor(across);
    QTest::keyClicks(view.textView(), QStringLiteral("Y"));
    EXPECT_TRUE(same(view.text(), QString(before).replace(offset - 1, 3, QStringLiteral("Y"))));
    while (document->isUndoAvailable()) view.textView()->undo();
    EXPECT_TRUE(same(view.text(), before));
    expectWellCut(document);
}

TEST(LongLines, FindCopyAndTheGutterSeeTheText) {
    const QString line = longLine(2 * longlines::kPieceLength);
    EditorView view;
    view.resize(600, 400);
    view.show();
    view.setContent(QStringLiteral("top\n") + line + QStringLiteral("\nend"));
    QTextDocument* document = view.textView()->document();
    const int join = document->findBlockByNumber(2).position();
    const int offset = longlines::textOffset(document, join);
    const QString text = view.text();

    // A match that spans the join is found and selected whole.
    const QString query = text.mid(offset - 3, 6);
    view.finder().find(query, true);
    const std::vector<textsearch::Range>& matches = view.finder().matches();
    const auto spanning = std::find_if(matches.begin(), matches.end(), [&](const textsearch::Range& r) {
        return r.location < join && r.location + r.length > join;
    });
    ASSERT_NE(spanning, matches.end());
    EXPECT_EQ(longlines::textIn(document, spanning->location, spanning->location + spanning->length), query);
    for (const textsearch::Range& r : matches)
        EXPECT_EQ(longlines::textIn(document, r.location, r.location + r.length)
                      .compare(query, Qt::CaseInsensitive),
                  0);

    // A copy over the join and over a line break.
    QTextCursor selection(document);
    selection.setPosition(1);
    selection.setPosition(join + 4, QTextCursor::KeepAnchor);
    view.textView()->setTextCursor(selection);
    view.textView()->copy();
    EXPECT_TRUE(same(QGuiApplication::clipboard()->text(), text.mid(1, offset + 4 - 1)));

    // Replace all, over the join too, and one undo.
    view.finder().replaceAllMatches(query, QStringLiteral("#"));
    EXPECT_TRUE(same(view.text(), QString(text).replace(query, QStringLiteral("#"), Qt::CaseInsensitive)));
    view.textView()->undo();
    EXPECT_TRUE(same(view.text(), text));

    // Three lines, three numbers, whatever the pieces.
    view.setContent(QStringLiteral("top\n") +
                    longLine(longlines::kPieceLength + 10, QStringLiteral("wide ")) +
                    QStringLiteral("\nend"));
    view.resize(600, 4000);
    QList<int> numbers;
    for (const LineGutterView::Label& label : view.lineGutter()->visibleLabels()) numbers << label.number;
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
}

// Text that comes in another way than a file: a paste, a recovered text, and the line commands of
// vim and nano, which take the long line whole.
TEST(LongLines, PastedAndRecoveredLongLinesAndLineCommandsSeeTheLine) {
    const QString line = longLine(3 * longlines::kPieceLength);
    EditorView view;
    view.resize(600, 400);
    view.show();
    view.setContent(QStringLiteral("one\ntwo\n"));
    setCaret(view, 4);
    QGuiApplication::clipboard()->setText(line + QStringLiteral("\n"));
    view.textView()->paste();
    EXPECT_TRUE(same(view.text(), QStringLiteral("one\n") + line + QStringLiteral("\ntwo\n")));
    EXPECT_GT(joinCount(view.textView()->document()), 0);
    expectWellCut(view.textView()->document());
    view.textView()->undo();
    EXPECT_TRUE(same(view.text(), QStringLiteral("one\ntwo\n"))) << "a paste is one step for undo";

    view.putRecoveredText(QStringLiteral("top\n") + line, std::nullopt, std::nullopt);
    EXPECT_TRUE(same(view.text(), QStringLiteral("top\n") + line));
    expectWellCut(view.textView()->document());

    // dd on a piece deletes the whole line, and p puts it back whole.
    view.setContent(QStringLiteral("top\n") + line + QStringLiteral("\nend\n"));
    setCaret(view, view.textView()->document()->findBlockByNumber(2).position() + 5);
    view.modes().setInputMode(EditorInputMode::vim);
    QKeyEvent d(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    view.modes().handleModeKey(&d);
    view.modes().handleModeKey(&d);
    EXPECT_TRUE(same(view.text(), QStringLiteral("top\nend\n")));
    QKeyEvent p(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
    view.modes().handleModeKey(&p);
    EXPECT_TRUE(same(view.text(), QStringLiteral("top\nend\n") + line + QStringLiteral("\n")));
    view.modes().setInputMode(EditorInputMode::normal);
}
