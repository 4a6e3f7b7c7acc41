// A line of many thousands of characters is held as pieces joined by breaks that are no part of
// the text: whatever goes in comes out the same, and every way of editing, finding, copying or
// numbering lines sees the text, not the pieces.
#include "editor/LongLines.h"

#include "EditorTestSupport.h"
#include "editor/LineGutterView.h"
#include "support/Waits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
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
        editortest::setText(view, c.text);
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
    editortest::setText(view, QStringLiteral("top\n") + line + QStringLiteral("\nend"));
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
    editortest::setText(view, QStringLiteral("top\n") + line + QStringLiteral("\nend"));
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
    editortest::setText(view, QStringLiteral("top\n") +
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
    editortest::setText(view, QStringLiteral("one\ntwo\n"));
    setCaret(view, 4);
    QGuiApplication::clipboard()->setText(line + QStringLiteral("\n"));
    view.textView()->paste();
    EXPECT_TRUE(same(view.text(), QStringLiteral("one\n") + line + QStringLiteral("\ntwo\n")));
    EXPECT_GT(joinCount(view.textView()->document()), 0);
    expectWellCut(view.textView()->document());
    view.textView()->undo();
    EXPECT_TRUE(same(view.text(), QStringLiteral("one\ntwo\n"))) << "a paste is one step for undo";

    editortest::putRecoveredText(view, QStringLiteral("top\n") + line, std::nullopt, std::nullopt);
    EXPECT_TRUE(same(view.text(), QStringLiteral("top\n") + line));
    expectWellCut(view.textView()->document());

    // dd on a piece deletes the whole line, and p puts it back whole.
    editortest::setText(view, QStringLiteral("top\n") + line + QStringLiteral("\nend\n"));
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

// Every key that steps over or deletes the character or word beside the caret, pressed on either
// side of a join, acts on the text beyond it: none steps over or deletes the join alone.
TEST(LongLines, EveryCharacterKeyBesideAJoinActsOnTheText) {
    const QString line = longLine(2 * longlines::kPieceLength, QStringLiteral("abc de, "));
    EditorView view;
    view.resize(600, 400);
    view.show();
    editortest::setText(view, QStringLiteral("top\n") + line + QStringLiteral("\nend"));
    QTextDocument* document = view.textView()->document();
    const int join = document->findBlockByNumber(2).position();
    ASSERT_TRUE(longlines::isJoined(document->findBlockByNumber(2)));
    const int offset = longlines::textOffset(document, join);
    const QString before = view.text();

    struct Press {
        QString name;
        QKeyCombination key;
        bool forward;
        bool deletes;
    };
    std::vector<Press> presses;
    for (const EditorTextView::JoinKey& k : EditorTextView::joinKeys()) {
        const QList<QKeySequence> bindings = QKeySequence::keyBindings(k.key);
        // (Backspace is a key of its own on most platforms, no binding: it is among those below.)
        ASSERT_TRUE(!bindings.isEmpty() || k.key == QKeySequence::Backspace) << int(k.key);
        for (const QKeySequence& binding : bindings)
            presses.push_back({binding.toString(), binding[0], k.forward, k.deletes});
    }
    // Backspace, and the same keys as they come with Shift or from the keypad.
    presses.push_back({QStringLiteral("Backspace"), QKeyCombination(Qt::Key_Backspace), false, true});
    presses.push_back({QStringLiteral("Shift+Backspace"),
                       QKeyCombination(Qt::ShiftModifier, Qt::Key_Backspace), false, true});
    presses.push_back(
        {QStringLiteral("keypad Delete"), QKeyCombination(Qt::KeypadModifier, Qt::Key_Delete), true, true});

    for (const Press& press : presses) {
        // The end of the piece before the join and the start of the one after: one place in the text.
        for (const int at : {join - 1, join}) {
            SCOPED_TRACE(press.name.toStdString() + (at == join ? " after the join" : " before the join"));
            setCaret(view, at);
            QTest::keyClick(view.textView(), press.key.key(), press.key.keyboardModifiers());
            const QString after = view.text();
            const int caretOffset = longlines::textOffset(document, caret(view));
            if (press.deletes) {
                const qsizetype gone = before.size() - after.size();
                EXPECT_GT(gone, 0) << "deleted nothing";
                const qsizetype from = press.forward ? offset : offset - gone;
                EXPECT_TRUE(same(after, QString(before).remove(from, gone)));
                while (document->isUndoAvailable()) view.textView()->undo();
                ASSERT_TRUE(same(view.text(), before));
            } else {
                EXPECT_TRUE(same(after, before));
                EXPECT_NE(caretOffset, offset) << "the caret did not move in the text";
                EXPECT_EQ(caretOffset > offset, press.forward);
            }
        }
    }
}

// vim's and nano's keys count characters of the text: a step, an insert and a put beside a join
// land where they would within a line, and a line put back goes in as pieces.
TEST(LongLines, TheModesCountTheTextNotTheJoins) {
    const QString line = longLine(2 * longlines::kPieceLength, QStringLiteral("abc de, "));
    const QString start = QStringLiteral("top\n") + line + QStringLiteral("\nend\n");
    EditorView view;
    view.resize(600, 400);
    view.show();
    QTextDocument* document = view.textView()->document();
    const auto press = [&view](const QString& keys) {
        for (const QChar c : keys) {
            // (Escape, Control+letter, and > for the arrow to the right.)
            const bool escape = c == u'\x1b', right = c == u'>';
            const bool control = c.unicode() < 0x20 && !escape;
            const int code = escape    ? Qt::Key_Escape
                             : right   ? Qt::Key_Right
                             : control ? Qt::Key_A + c.unicode() - 1
                                       : c.toUpper().unicode();
            QKeyEvent event(QEvent::KeyPress, code, control ? Qt::ControlModifier : Qt::NoModifier,
                            control || escape || right ? QString() : QString(c));
            if (!view.modes().handleModeKey(&event)) QCoreApplication::sendEvent(view.textView(), &event);
        }
    };
    const struct {
        const char* name;
        EditorInputMode mode;
        int from; // where the caret starts, from the join's position
        QString keys;
        int at; // where "Z" lands, or else the caret, from the join's offset
    } cases[] = {
        {"vim l then a, from the last character before the join", EditorInputMode::vim, -2,
         QStringLiteral("laZ\x1b"), 1},
        {"vim h then i, from the first character after it", EditorInputMode::vim, 0,
         QStringLiteral("hiZ\x1b"), -1},
        {"vim's arrow to the right from the end of the first piece", EditorInputMode::vim, -1,
         QStringLiteral(">"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editortest::setText(view, start);
        const int join = document->findBlockByNumber(2).position();
        const int offset = longlines::textOffset(document, join);
        view.modes().setInputMode(c.mode);
        setCaret(view, join + c.from);
        press(c.keys);
        if (c.keys.contains(u'Z'))
            EXPECT_TRUE(same(view.text(), QString(start).insert(offset + c.at, u'Z')));
        else
            EXPECT_EQ(longlines::textOffset(document, caret(view)), offset + c.at)
                << "one step, one character";
        view.modes().setInputMode(EditorInputMode::normal);
    }

    // The line keys take the long line whole, in both modes: ^A and ^E go to its ends, ^D before a
    // join deletes the character after it, ^K (vim's; nano's cuts) deletes to the line's end.
    const int lineEnd = 4 + int(line.size());
    for (const EditorInputMode mode : {EditorInputMode::vim, EditorInputMode::nano}) {
        SCOPED_TRACE(mode == EditorInputMode::vim ? "vim" : "nano");
        editortest::setText(view, start);
        view.modes().setInputMode(mode);
        const int join = document->findBlockByNumber(2).position();
        const int offset = longlines::textOffset(document, join);
        setCaret(view, join + 5);
        press(QStringLiteral("\x01"));
        EXPECT_EQ(longlines::textOffset(document, caret(view)), 4);
        press(QStringLiteral("\x05"));
        EXPECT_EQ(longlines::textOffset(document, caret(view)), lineEnd);
        setCaret(view, join - 1);
        press(QStringLiteral("\x04"));
        EXPECT_TRUE(same(view.text(), QString(start).remove(offset, 1)));
        if (mode == EditorInputMode::vim) {
            editortest::setText(view, start);
            setCaret(view, join - 10);
            press(QStringLiteral("\x0b"));
            // (The first piece ends one position before the join, at the join's offset in the text.)
            EXPECT_TRUE(same(view.text(), QString(start).remove(offset - 9, lineEnd - (offset - 9))));
        }
        view.modes().setInputMode(EditorInputMode::normal);
    }

    // nano: the long line cut and put back above the first line; yy and p in vim put a copy of it
    // below; each goes in as pieces and the caret ends where the text says.
    editortest::setText(view, start);
    view.modes().setInputMode(EditorInputMode::nano);
    setCaret(view, document->findBlockByNumber(2).position() + 7);
    press(QStringLiteral("\x0b"));
    setCaret(view, 0);
    press(QStringLiteral("\x15"));
    EXPECT_TRUE(same(view.text(), line + QStringLiteral("\ntop\nend\n")));
    EXPECT_EQ(longlines::textOffset(document, caret(view)), line.size() + 1);
    EXPECT_GT(joinCount(document), 0);
    expectWellCut(document);
    view.modes().setInputMode(EditorInputMode::vim);
    setCaret(view, 0);
    press(QStringLiteral("yyp"));
    EXPECT_TRUE(same(view.text(), line + u'\n' + line + QStringLiteral("\ntop\nend\n")));
    EXPECT_EQ(longlines::textOffset(document, caret(view)), line.size() + 1);
    expectWellCut(document);
    view.modes().setInputMode(EditorInputMode::normal);
}

// Three clicks on any piece of a long line select the line, all of it, as they do a short one.
TEST(LongLines, AThirdClickSelectsTheWholeLine) {
    const QString line = longLine(3 * longlines::kPieceLength, QStringLiteral("abc de, "));
    EditorView view;
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    editortest::setText(view, QStringLiteral("top\n") + line + QStringLiteral("\nend"));
    const QTextDocument* document = view.textView()->document();
    for (const int piece : {1, 2}) {
        SCOPED_TRACE(piece);
        const QTextBlock block = document->findBlockByNumber(piece);
        view.textView()->setTextCursor(QTextCursor(block));
        view.textView()->centerCursor();
        const QPoint at = view.textView()->cursorRect().center() + QPoint(4, 0);
        QWidget* viewport = view.textView()->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        view.textView()->copy();
        EXPECT_TRUE(same(QGuiApplication::clipboard()->text(), line + u'\n'));
    }
}

// Return anywhere in a long line starts the new line with the line's indent, as in a short one:
// the indent is at the start of the first piece, whichever piece the caret is in.
TEST(LongLines, ReturnInAnyPieceTakesTheLinesIndent) {
    const QString line =
        QStringLiteral("    ") + longLine(2 * longlines::kPieceLength, QStringLiteral("abc de, "));
    EditorView view;
    editortest::setText(view, line + QStringLiteral("\nend"));
    QTextDocument* document = view.textView()->document();
    const QString before = view.text();
    for (const int at :
         {5, document->findBlockByNumber(1).position(), document->findBlockByNumber(1).position() + 3}) {
        SCOPED_TRACE(at);
        setCaret(view, at);
        const int offset = longlines::textOffset(document, at);
        QTest::keyClick(view.textView(), Qt::Key_Return);
        EXPECT_TRUE(same(view.text(), QString(before).insert(offset, QStringLiteral("\n    "))));
        view.textView()->undo();
        ASSERT_TRUE(same(view.text(), before));
    }
}

// A file misread as ISO Latin-1, with a long line, saved as UTF-8: the bytes are the text's, the
// long line stays in pieces, and the caret stays at the same character of the text.
TEST(LongLines, AMisreadLongLineSavedAsUtf8KeepsItsBytesAndTheCaret) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    QByteArray line;
    while (line.size() < 3 * longlines::kPieceLength) line += "caf\xc3\xa9, ";
    // One byte that is no UTF-8: the whole file reads as ISO Latin-1.
    writeAll(path, "\xff\n" + line);
    EditorView view;
    ASSERT_TRUE(editortest::loadFile(view, path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, testsupport::kPatienceMs));
    testsupport::drainEvents();
    QTextDocument* document = view.textView()->document();
    view.textView()->moveCursor(QTextCursor::End);
    view.textView()->insertPlainText(QStringLiteral("\u2713"));
    std::optional<EditorView::SaveResult> result;
    view.save(path, [&](EditorView::SaveResult r, const LocText&) { result = r; });
    ASSERT_NE(view.question(), nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.textView(),
                    Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, testsupport::kPatienceMs));
    EXPECT_EQ(*result, EditorView::SaveResult::saved);
    EXPECT_EQ(readAll(path), "\xc3\xbf\n" + line + "\xe2\x9c\x93");
    EXPECT_GT(joinCount(document), 0);
    expectWellCut(document);
    EXPECT_EQ(longlines::textOffset(document, caret(view)), view.text().size())
        << "the caret stays at the end";
}
