// The editor view's frame: where the bars, gutter and text go, colours, the line numbers, the
// preview, and pictures of it for a person to look at.
#include "EditorTestSupport.h"
#include "editor/FindReplaceBar.h"
#include "editor/LineGutterView.h"
#include "editor/SyntaxTextStorage.h"
#include "platform/MemoryTrim.h"
#include "support/Artifacts.h"
#include "support/Waits.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <memory>

using namespace editortest;

TEST(EditorView, BarsPushTheTextDownAndASmallViewGivesNoNegativeSizes) {
    EditorView view;
    view.resize(500, 300);
    view.show();
    EXPECT_EQ(view.lineGutter()->geometry(), QRect(0, 0, 44, 300));
    view.modes().setInputMode(EditorInputMode::vim);
    view.finder().showBar();
    EXPECT_EQ(view.finder().bar()->geometry(), QRect(0, 26, 500, 62));
    EXPECT_EQ(view.textView()->geometry(), QRect(44, 88, 456, 212));
    EXPECT_EQ(view.finder().bar()->findField()->geometry(), QRect(8, 4, 290, 24));

    view.resize(30, 20);
    EXPECT_EQ(view.textView()->geometry().size(), QSize(0, 0));
    EXPECT_EQ(view.lineGutter()->height(), 0);
}

TEST(EditorView, ColoursFollowTheBackgroundsBrightness) {
    EditorView view;
    view.applyColors(QColor(250, 250, 250), QColor(20, 20, 20));
    EXPECT_EQ(view.textView()->palette().color(QPalette::Base), QColor(250, 250, 250));
    EXPECT_EQ(view.syntaxStorage()->baseFG(), QColor(20, 20, 20));
    EXPECT_EQ(view.lineGutter()->bgColor(), QColor::fromRgbF(0.88f, 0.88f, 0.88f));
    view.applyColors(QColor(10, 10, 20), QColor(220, 220, 220));
    EXPECT_EQ(view.lineGutter()->numColor(), QColor::fromRgbF(0.55f, 0.55f, 0.55f));
}

TEST(EditorView, TheGutterNumbersLinesNotWrappedRows) {
    EditorView view;
    view.resize(300, 400);
    view.show();
    QList<LineGutterView::Label> labels = view.lineGutter()->visibleLabels();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].number, 1) << "an empty document shows 1";

    editortest::setText(view, QStringLiteral("short\n") + QString(120, QLatin1Char('w')) +
                                  QStringLiteral("\nlast"));
    labels = view.lineGutter()->visibleLabels();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[2].number, 3);
    EXPECT_GT(labels[2].y - labels[1].y, 2 * (labels[1].y - labels[0].y))
        << "the long line wraps, one number";

    // Far down a long text the numbers still count from the start.
    QString many;
    for (int i = 1; i <= 5000; ++i) many += QStringLiteral("line %1\n").arg(i);
    editortest::setText(view, many);
    setCaret(view, static_cast<int>(many.indexOf(QStringLiteral("line 4000\n"))));
    view.textView()->centerCursor();
    labels = view.lineGutter()->visibleLabels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_LE(labels.first().number, 4000);
    EXPECT_GE(labels.last().number, 4000);
}

// A number cut at its left reads as another number: from line 10,000 on the column widens so that
// the last line's number fits whole, and it narrows again when the text shrinks.
TEST(EditorView, TheGutterWidensSoTheLastLinesNumberFitsWhole) {
    EditorView view;
    view.resize(500, 300);
    view.show();
    const QFontMetrics digits(view.lineGutter()->font());
    for (const int lines : {9, 9'999, 10'000, 100'000}) {
        editortest::setText(view, QString(lines - 1, QLatin1Char('\n')));
        view.textView()->moveCursor(QTextCursor::End);
        view.textView()->ensureCursorVisible();
        const QList<LineGutterView::Label> labels = view.lineGutter()->visibleLabels();
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.last().number, lines);
        const int gutter = view.lineGutter()->width();
        EXPECT_GE(gutter - digits.horizontalAdvance(QString::number(lines)) - 8, 0)
            << lines << " lines: the last number is cut at the gutter's left edge";
        EXPECT_EQ(view.textView()->x(), gutter) << "the text begins where the gutter ends";
        if (lines < 10'000) {
            EXPECT_EQ(gutter, 44);
        }
    }
    editortest::setText(view, QStringLiteral("one line"));
    EXPECT_EQ(view.lineGutter()->width(), 44);
}

TEST(EditorView, APreviewCoversTheTextAndIsReused) {
    EditorView view;
    view.resize(400, 300);
    view.show();
    view.modes().setInputMode(EditorInputMode::nano);
    view.showPreview(QStringLiteral("<h1>One</h1>"));
    EXPECT_TRUE(view.isPreviewActive());
    EXPECT_TRUE(view.textView()->isHidden());
    auto* preview = view.findChild<QTextBrowser*>();
    ASSERT_NE(preview, nullptr);
    view.showPreview(QStringLiteral("<h1>Two</h1>"));
    EXPECT_EQ(view.findChildren<QTextBrowser*>().size(), 1);
    EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("Two")));
    view.hidePreview();
    EXPECT_FALSE(view.isPreviewActive());
    EXPECT_FALSE(view.textView()->isHidden());
}

// A closed large document hands the memory it leaves in the allocator's heaps back, also when it
// goes in the middle of its load; a small one costs no trim. (How much comes back is measured by
// the editor benchmark.)
TEST(EditorView, AClosedLargeDocumentHandsItsMemoryBack) {
    QTemporaryDir dir;
    QFile big(dir.filePath("big.log"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    const QByteArray line = "a line of a large file, one of many\n";
    for (qint64 n = 0; n <= EditorView::kLargeDocumentCharacters; n += line.size()) big.write(line);
    big.close();
    const struct {
        const char* name;
        std::function<void(EditorView&)> fill;
        bool trims;
    } cases[] = {
        {"a small text", [](EditorView& v) { editortest::setText(v, QStringLiteral("a few words\n")); },
         false},
        {"a large text",
         [](EditorView& v) {
             editortest::setText(v, QString(EditorView::kLargeDocumentCharacters + 1, 'x'));
         },
         true},
        {"a large file still loading",
         [&](EditorView& v) {
             ASSERT_TRUE(editortest::loadFile(v, big.fileName()));
             ASSERT_TRUE(v.isLoading());
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = memorytrim::count();
        auto view = std::make_unique<EditorView>();
        c.fill(*view);
        view.reset();
        if (c.trims) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return memorytrim::count() == before + 1; }, testsupport::kPatienceMs));
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(memorytrim::count(), before);
        }
    }
}

// An editor goes as a tab closes: in every input mode, with the find bar, a preview and the focus
// in its text, shown or not. Its parts watch one another's events, and the text still sends some
// while it is half destroyed (a child removed); none of them may then ask anything of what has
// already gone. The sanitizer build (a report ends the run) is what sees such a question.
TEST(EditorView, AnEditorGoesWithNothingAskingItsHalfGoneParts) {
    for (const EditorInputMode mode :
         {EditorInputMode::normal, EditorInputMode::nano, EditorInputMode::vim}) {
        for (const bool shown : {false, true}) {
            auto view = std::make_unique<EditorView>();
            view->setContent(QStringLiteral("one\ntwo\n"));
            view->modes().setInputMode(mode);
            if (shown) {
                view->resize(400, 300);
                view->show();
                view->finder().showBar();
                view->textView()->setFocus();
                const QKeyEvent colon(QEvent::KeyPress, Qt::Key_Colon, Qt::ShiftModifier,
                                      QStringLiteral(":"));
                view->modes().handleModeKey(&colon);
            }
            view.reset();
        }
    }
    SUCCEED();
}

TEST(EditorView, ArtifactScreenshots) {
    const QString sample = QStringLiteral(
        "import os\n\n@cached\ndef greet(name: str) -> str:\n    \"\"\"Say hello.\"\"\"\n"
        "    # a comment\n    return f\"hello {name}\" * 2\n\nclass Box(object):\n    def __init__(self):\n"
        "        self.items = [1, 2.5, None, True]\n");
    for (const bool dark : {true, false}) {
        EditorView view;
        view.resize(560, 320);
        view.applyColors(dark ? QColor(20, 20, 28) : QColor(250, 250, 250),
                         dark ? QColor(216, 216, 230) : QColor(30, 30, 30));
        view.setHighlightDark(dark);
        editortest::setText(view, sample);
        view.setLanguage(SyntaxLanguage::python);
        view.show();
        if (!dark) {
            view.modes().setInputMode(EditorInputMode::vim);
            view.finder().showBar();
            QTest::keyClicks(view.finder().bar()->findField(), QStringLiteral("self"));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.syntaxStorage()->passCount() >= 1; },
                                    testsupport::kPatienceMs));
        testsupport::snapshot(&view).save(testsupport::artifactsDir() +
                                          (dark ? "/editor-dark.png" : "/editor-light-vim-find.png"));
    }
}
