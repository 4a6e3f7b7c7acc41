// The text view's own behaviour: auto-indent on Return, the bracket highlight, the paste hook and
// file drops.
#include "EditorTestSupport.h"
#include "editor/PasteInParts.h"
#include "editor/SyntaxTextStorage.h"
#include "platform/PendingPaste.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace editortest;

TEST(EditorTextView, ReturnKeepsTheIndentAndOpensBlocks) {
    const struct {
        const char* text;
        int caret;
        bool tabs;
        const char* expected;
        int expectedCaret;
    } cases[] = {
        {"    if (x) {", 12, false, "    if (x) {\n      ", 19},
        {"    if (x) {", 12, true, "    if (x) {\n    \t", 18},
        {"\t  f({})", 6, false, "\t  f({\n\t    \n\t  })", 12},
        {"a {}", 3, false, "a {\n  \n}", 6},
        {"  a {", 2, false, "  \n    a {", 7},
        {"   ", 3, false, "   \n   ", 7},
        {"x", 1, false, "x\n", 2},
        {"call(", 5, true, "call(\n\t", 7},
    };
    for (const auto& c : cases) {
        EditorView view;
        view.textView()->useTabs = [&c] { return c.tabs; };
        editortest::setText(view, QString::fromUtf8(c.text));
        setCaret(view, c.caret);
        QTest::keyClick(view.textView(), Qt::Key_Return);
        EXPECT_EQ(view.text(), QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(caret(view), c.expectedCaret) << c.text;
    }
}

// Backspace takes the character before the caret as the reader sees one: an emoji sequence with
// its joiners and modifiers, a letter with its combining marks, a flag, a syllable made of jamo.
// Nothing of it is left behind, and one Undo brings it back whole.
TEST(EditorTextView, BackspaceTakesTheWholeCharacterBeforeTheCaret) {
    const struct {
        const char* name;
        QString text;
        int caret;
        QString expected;
    } cases[] = {
        {"a family joined by zero-width joiners",
         QStringLiteral("A\U0001F469\u200D\U0001F469\u200D\U0001F467B"), 9, QStringLiteral("AB")},
        {"a letter and a combining mark", QStringLiteral("xe\u0301y"), 3, QStringLiteral("xy")},
        {"a letter under two marks", QStringLiteral("o\u0308\u0304!"), 3, QStringLiteral("!")},
        {"the second of two flags", QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"), 8,
         QStringLiteral("\U0001F1EB\U0001F1F7")},
        {"a thumb with a skin tone", QStringLiteral("\U0001F44D\U0001F3FD"), 4, QStringLiteral("")},
        {"a syllable of three jamo", QStringLiteral("\u1100\u1161\u11A8"), 3, QStringLiteral("")},
        {"a character outside the first plane", QStringLiteral("a\U0001F600"), 3, QStringLiteral("a")},
        {"a keycap: a digit, its presentation selector and the keycap mark",
         QStringLiteral("a1\uFE0F\u20E3"), 4, QStringLiteral("a")},
        {"a mark at the start of the line, with no letter under it", QStringLiteral("\u0301ab"), 1,
         QStringLiteral("ab")},
        {"a Greek letter with its accent", QStringLiteral("\u03B1\u0301"), 2, QStringLiteral("")},
        // Where the writing takes a letter's marks back one at a time, the last mark alone goes.
        {"a vowel sign of Devanagari", QStringLiteral("\u0915\u093F"), 2, QStringLiteral("\u0915")},
        {"the second letter of a Devanagari conjunct", QStringLiteral("\u0915\u094D\u0937"), 3,
         QStringLiteral("\u0915\u094D")},
        {"a vowel sign of Tamil", QStringLiteral("\u0B95\u0BCB"), 2, QStringLiteral("\u0B95")},
        {"a vowel mark of Thai", QStringLiteral("\u0E01\u0E35"), 2, QStringLiteral("\u0E01")},
        {"a harakah of Arabic", QStringLiteral("\u0628\u064E"), 2, QStringLiteral("\u0628")},
        {"a point of Hebrew", QStringLiteral("\u05E9\u05C1"), 2, QStringLiteral("\u05E9")},
        {"a plain letter", QStringLiteral("ab"), 2, QStringLiteral("a")},
        {"the line break at a line's start", QStringLiteral("a\nb"), 2, QStringLiteral("ab")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            EditorView view;
            editortest::setText(view, c.text);
            setCaret(view, c.caret);
            QTest::keyClick(view.textView(), Qt::Key_Backspace, modifiers);
            EXPECT_EQ(view.text(), c.expected);
            EXPECT_EQ(caret(view), c.caret - (c.text.size() - c.expected.size()));
            view.textView()->undo();
            EXPECT_EQ(view.text(), c.text) << "one Undo brings it back";
            EXPECT_FALSE(view.textView()->document()->isUndoAvailable());
        }
    }
    // With a selection, Backspace takes the selection, whatever it cuts through.
    EditorView view;
    editortest::setText(view, QStringLiteral("A\U0001F469\u200D\U0001F469\u200D\U0001F467B"));
    QTextCursor cursor = view.textView()->textCursor();
    cursor.setPosition(3);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    view.textView()->setTextCursor(cursor);
    QTest::keyClick(view.textView(), Qt::Key_Backspace);
    EXPECT_EQ(view.text(), QStringLiteral("A\U0001F469B"));
}

TEST(EditorTextView, TheBracketAtOrBeforeTheCaretAndItsPartnerAreHighlighted) {
    const struct {
        const char* text;
        int caret;
        std::vector<textsearch::Range> expected;
    } cases[] = {
        {"f(a)", 4, {{3, 1}, {1, 1}}},   // after ")"
        {"()", 1, {{1, 1}, {0, 1}}},     // between: the ")" at the caret first
        {"{[()]}", 0, {{0, 1}, {5, 1}}}, // nested, forward
        {"(()", 0, {}},                  // no partner
        {")", 0, {}},                    // a closer at the very start
        {"x", 1, {}},
    };
    for (const auto& c : cases) {
        EditorView view;
        editortest::setText(view, QString::fromUtf8(c.text));
        setCaret(view, c.caret);
        view.textView()->updateBracketHighlight();
        EXPECT_EQ(view.textView()->bracketHighlightRanges(), c.expected) << c.text;
    }

    // The partner must lie within 10,000 characters.
    EditorView view;
    const QString near = QStringLiteral("(") + QString(9999, QLatin1Char('x')) + QStringLiteral(")");
    editortest::setText(view, near);
    setCaret(view, 0);
    view.textView()->updateBracketHighlight();
    EXPECT_EQ(view.textView()->bracketHighlightRanges().size(), 2u);
    editortest::setText(view, QStringLiteral("(") + QString(10000, QLatin1Char('x')) + QStringLiteral(")"));
    setCaret(view, 0);
    view.textView()->updateBracketHighlight();
    EXPECT_TRUE(view.textView()->bracketHighlightRanges().empty());
    EXPECT_EQ(view.textView()->drawnHighlightCount(), 0);
}

TEST(EditorTextView, PastingIntoAnEmptyUncolouredEditorNamesItsLanguage) {
    EditorView view;
    std::vector<bool> pastes;
    const auto hook = view.textView()->onPaste;
    view.textView()->onPaste = [&](bool wasEmpty, const QString& pasted) {
        pastes.push_back(wasEmpty);
        hook(wasEmpty, pasted);
    };
    QApplication::clipboard()->setText(QStringLiteral("{\"a\": 1}"));
    view.textView()->paste();
    EXPECT_EQ(view.language(), SyntaxLanguage::json);
    view.textView()->paste();
    EXPECT_EQ(pastes, (std::vector<bool>{true, false}));

    // Into text already there, or into an editor with a language, the language stays.
    EditorView other;
    editortest::setText(other, QStringLiteral("x"));
    other.textView()->paste();
    EXPECT_EQ(other.language(), SyntaxLanguage::none);
    EditorView set;
    set.setLanguage(SyntaxLanguage::yaml);
    set.textView()->paste();
    EXPECT_EQ(set.language(), SyntaxLanguage::yaml);
}

// A large paste goes in over many turns. Another document taking the view's place meanwhile (a file
// opened into the tab, an earlier run's text put back) ends it: none of the rest goes into the new
// document, and the keys typed behind the paste, meant for the text before, do not either.
TEST(EditorTextView, APasteGoingInEndsWhenAnotherDocumentTakesTheView) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("OTHER\n");
    }
    const std::vector<std::pair<const char*, std::function<void(EditorView&)>>> ways{
        {"a file opened into the tab",
         [&](EditorView& view) { ASSERT_TRUE(editortest::loadFile(view, other)); }},
        {"recovered text put back",
         [](EditorView& view) { editortest::putRecoveredText(view, QStringLiteral("OTHER\n")); }},
    };
    QString line(79, u'p');
    line += u'\n';
    const QString pasted = line.repeated(8 * PasteInParts::kAtOnce / line.size());
    for (const auto& [name, replace] : ways) {
        SCOPED_TRACE(name);
        EditorView view;
        // The user lets the unsaved paste go when asked.
        view.askBeforeReplacing = [](const replacing::Request&, std::function<void()> agreed,
                                     std::function<void()>) { agreed(); };
        bool ended = false;
        const auto progress = view.textView()->onPasteProgress;
        view.textView()->onPasteProgress = [&](std::optional<double> fraction, qint64 characters) {
            if (!fraction) ended = true;
            progress(fraction, characters);
        };
        QApplication::clipboard()->setText(pasted);
        view.textView()->pasteClipboard();
        const clipboard::PendingPaste* paste = clipboard::PendingPaste::of(view.textView());
        ASSERT_NE(paste, nullptr) << "the paste goes in over several turns";
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
        QApplication::sendEvent(view.textView(), &typed);
        ASSERT_NO_FATAL_FAILURE(replace(view));
        ASSERT_TRUE(editortest::runUntil([&] { return ended; }));
        QCoreApplication::processEvents();
        // (Not the text itself on failure: megabytes of it.)
        EXPECT_TRUE(view.text() == QStringLiteral("OTHER\n"))
            << view.text().size() << " characters, ending " << view.text().right(8).toStdString();
    }
}

TEST(EditorTextView, ADroppedFileOpensTheFirstAndDroppedTextIsInserted) {
    EditorView view;
    view.resize(400, 300);
    view.show();
    QStringList opened;
    view.onOpenFile = [&](const QString& path) { opened << path; };
    const auto drop = [&](QMimeData* mime) {
        QWidget* target = view.textView()->viewport();
        const QPoint at(20, 10);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropEvent(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
        return enter.isAccepted();
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.txt"),
                   QUrl::fromLocalFile("/tmp/c.txt")});
    EXPECT_TRUE(drop(&files));
    EXPECT_EQ(opened, QStringList{"/tmp/a.txt"});
    EXPECT_TRUE(view.text().isEmpty());

    QMimeData text;
    text.setText(QStringLiteral("dropped"));
    drop(&text);
    EXPECT_EQ(view.text(), "dropped");
    EXPECT_EQ(opened.size(), 1);
}

namespace {

// What a clipboard hands out for another program's offer once that program has gone: it named
// text when first asked, and now has no formats and no data.
class GoneOwnerData : public QMimeData {
public:
    QStringList formats() const override {
        if (asked_++ == 0) return {QStringLiteral("text/plain")};
        return {};
    }

protected:
    QVariant retrieveData(const QString&, QMetaType) const override { return {}; }

private:
    mutable int asked_ = 0;
};

} // namespace

// A paste that finds no text (an empty clipboard, an owner that went, an image) puts nothing in
// and says why; the toolkit's own insert, which takes the first format without looking, is never
// reached. Drops of such data put nothing in either, and say nothing.
TEST(EditorTextView, APasteWithoutTextPutsNothingInAndSaysWhy) {
    EditorView view;
    view.resize(400, 300);
    view.show();
    view.setContent(QStringLiteral("kept"));
    std::vector<clipboard::Missing> said;
    view.textView()->onNothingPasted = [&](const clipboard::Read& read) { said.push_back(read.missing); };
    const auto imageOnly = [] {
        auto* data = new QMimeData;
        data->setImageData(QImage(2, 2, QImage::Format_RGB32));
        return data;
    };
    const std::vector<std::pair<std::function<QMimeData*()>, clipboard::Missing>> cases{
        {[] { return new QMimeData; }, clipboard::Missing::nothing},
        {[] { return new GoneOwnerData; }, clipboard::Missing::nothing},
        {imageOnly, clipboard::Missing::notText},
        {[] {
             auto* data = new QMimeData;
             data->setText(QString());
             return data;
         },
         clipboard::Missing::nothing},
    };
    for (const auto& [make, why] : cases) {
        said.clear();
        QApplication::clipboard()->setMimeData(make());
        view.textView()->paste();
        EXPECT_EQ(view.text(), "kept");
        EXPECT_EQ(said, std::vector<clipboard::Missing>{why});

        std::unique_ptr<QMimeData> dropped(make());
        const QPoint at(20, 10);
        QDropEvent drop(at, Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.textView()->viewport(), &drop);
        EXPECT_EQ(view.text(), "kept");
        EXPECT_EQ(said.size(), 1u) << "a drop says nothing";
    }
    // Text pasted after all that still goes in, as one step for undo.
    QApplication::clipboard()->setText(QStringLiteral(" and pasted"));
    setCaret(view, 4);
    view.textView()->paste();
    EXPECT_EQ(view.text(), "kept and pasted");
    view.textView()->undo();
    EXPECT_EQ(view.text(), "kept");
}
