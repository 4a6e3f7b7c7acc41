// Find and replace: literal, case-insensitive, non-overlapping matches, a current match that the
// arrows move through with wrap-around, and replacing that undo can take back.
#include "EditorTestSupport.h"
#include "editor/FindReplaceBar.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/TestLanguage.h"
#include "support/Waits.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace editortest;

namespace {

// Each instance owns one EditorView sized 600 by 400 and shown, with its text set and the find bar
// already open; the helpers below read the bar's label, type into its find field, click one of its
// buttons, read the selection and wait for a search to end.
struct Find {
    EditorView view;
    // `sliced`: searched in slices of a few characters, as a long text is, however short the text.
    explicit Find(const QString& text, bool sliced = false) {
        view.resize(600, 400);
        view.show();
        // A whole-text threshold of 0 sends every text, however short, down the sliced path, three
        // characters per slice; the limits are set before the text and the bar, so the first
        // search already runs under them.
        if (sliced) view.finder().search().setLimits({.wholeTextBelow = 0, .sliceChars = 3});
        editortest::setText(view, text);
        view.finder().showBar();
    }
    FindReplaceBar* bar() const { return view.finder().bar(); }
    QString label() const { return bar()->matchLabel()->text(); }
    void type(const QString& query) { QTest::keyClicks(bar()->findField(), query); }
    // The button is named by a pointer to a bar accessor, such as &FindReplaceBar::nextButton, and
    // looked up on the current bar only at click time, so the cases below can name a button
    // without holding the bar.
    void click(QPushButton* (FindReplaceBar::*button)() const) {
        QTest::mouseClick((bar()->*button)(), Qt::LeftButton);
    }
    // The selection, with the text it holds.
    std::tuple<int, int, QString> selection() const {
        // Comparing two of these tuples compares start, end and selected text together, so one
        // expectation catches a selection in the wrong place or with the wrong text.
        const QTextCursor cursor = view.textView()->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd(), cursor.selectedText()};
    }
    bool searchDone() {
        // True only when the finder has stopped searching within runUntil's wait and the search
        // object itself is no longer running; either one still busy counts as not done.
        return runUntil([&] { return !view.finder().isSearching(); }) && !view.finder().search().isRunning();
    }
};

// Whether `range` holds `query` in the text as it stands.
bool holds(const EditorView& view, const textsearch::Range& range, const QString& query) {
    // True only when the text at the range equals the query ignoring case and the range is exactly
    // the query's length.
    return view.text().mid(range.location, range.length).compare(query, Qt::CaseInsensitive) == 0 &&
           range.length == query.size();
}

} // namespace

TEST(FindReplace, MatchesIgnoreCaseAndNeverOverlap) {
    // Each case gives a text, a query and the exact ranges findAll must return, as {location,
    // length} in order.
    const struct {
        const char* text;
        const char* query;
        std::vector<textsearch::Range> expected;
    } cases[] = {
        {"AB ab aB", "ab", {{0, 2}, {3, 2}, {6, 2}}},
        {"aaa", "aa", {{0, 2}}},
        {"aaaa", "aa", {{0, 2}, {2, 2}}},
        {"a.b", ".", {{1, 1}}},
        {"Straße", "SS", {}},
        {"abc", "", {}},
    };
    // "aaa" with "aa" gives one range because the next try starts at the end of the last match,
    // index 2, where only "a" is left; "aaaa" thus gives 0 and 2. "." matches only the dot, so the
    // query is literal; "SS" finds nothing in "Straße", so ß does not fold to ss; an empty query
    // finds nothing.
    for (const auto& c : cases)
        EXPECT_EQ(textsearch::findAll(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.expected)
            << c.text;
}

// On opening, the bar sits at the top 62 pixels high, the text view moves down by the same 62, and
// the find field takes the focus.
TEST(FindReplace, TheCurrentMatchAdvancesAsYouTypeAndWraps) {
    Find f(QStringLiteral("ab ab ab"));
    EXPECT_EQ(f.view.finder().bar()->geometry(), QRect(0, 0, 600, 62));
    EXPECT_EQ(f.view.textView()->geometry().top(), 62);
    EXPECT_EQ(f.view.focusWidget(), f.bar()->findField());

    // Each key steps the current match one forward with wrap-around: "a" has three matches and
    // lands on index 1 (2/3), "ab" steps on to index 2 (3/3).
    f.type(QStringLiteral("a"));
    EXPECT_EQ(f.label(), "2/3") << "the index carries over and advances";
    f.type(QStringLiteral("b"));
    EXPECT_EQ(f.label(), "3/3");
    // Next from the last of three wraps to 1/3; previous from the first wraps back to 3/3,
    // selecting the "ab" at 6.
    QTest::mouseClick(f.bar()->nextButton(), Qt::LeftButton);
    EXPECT_EQ(f.label(), "1/3") << "wraps to the first";
    QTest::mouseClick(f.bar()->prevButton(), Qt::LeftButton);
    EXPECT_EQ(f.label(), "3/3") << "and back to the last";
    EXPECT_EQ(f.view.textView()->textCursor().selectedText(), "ab");
    EXPECT_EQ(f.view.textView()->textCursor().selectionStart(), 6);
    EXPECT_EQ(f.view.textView()->findHighlights().size(), 3u);

    // Clearing the field removes the highlights but keeps the matches and the label.
    f.bar()->findField()->clear();
    EXPECT_TRUE(f.view.textView()->findHighlights().empty());
    EXPECT_EQ(f.view.finder().matches().size(), 3u);
    EXPECT_EQ(f.label(), "3/3");

    // A query with no match shows the localised no-matches text rather than a count.
    f.type(QStringLiteral("zz"));
    EXPECT_EQ(f.label(), qs(Loc::noMatches()));

    // Escape closes the bar and gives the focus back to the text.
    QTest::keyClick(f.bar()->findField(), Qt::Key_Escape);
    // Escape destroys the bar, so bar() turns null, and clears the matches; the text view returns
    // to the top edge.
    EXPECT_EQ(f.view.finder().bar(), nullptr);
    EXPECT_TRUE(f.view.finder().matches().empty());
    EXPECT_EQ(f.view.textView()->geometry().top(), 0);
    EXPECT_EQ(f.view.focusWidget(), f.view.textView());
}

TEST(FindReplace, ASingleMatchStaysCurrent) {
    Find f(QStringLiteral("one match"));
    f.type(QStringLiteral("match"));
    // With one match both arrows wrap onto the same match, so the label stays 1/1.
    QTest::mouseClick(f.bar()->nextButton(), Qt::LeftButton);
    QTest::mouseClick(f.bar()->prevButton(), Qt::LeftButton);
    EXPECT_EQ(f.label(), "1/1");
}

TEST(FindReplace, TheArrowsSeeEveryEditMadeSinceTheSearch) {
    Find f(QStringLiteral("ab ab"));
    f.type(QStringLiteral("ab"));
    ASSERT_EQ(f.label(), "1/2");
    // Typed, replaced whole, and undone: each press counts and places the matches of the text as it is.
    setCaret(f.view, 0);
    f.view.textView()->insertPlainText(QStringLiteral("ab "));
    QTest::mouseClick(f.bar()->nextButton(), Qt::LeftButton);
    EXPECT_EQ(f.label(), "2/3");
    EXPECT_EQ(f.view.textView()->textCursor().selectionStart(), 3);
    // Replacing the whole text leaves no match, which the next press must see without any new
    // typing.
    editortest::setText(f.view, QStringLiteral("no match here"));
    QTest::mouseClick(f.bar()->nextButton(), Qt::LeftButton);
    EXPECT_EQ(f.label(), qs(Loc::noMatches()));
    // This check does not fix which text undo restores; it only requires the matches to agree with
    // the text as it then stands.
    f.view.textView()->undo();
    QTest::mouseClick(f.bar()->prevButton(), Qt::LeftButton);
    EXPECT_EQ(f.view.finder().matches().size(), f.view.text().count(QStringLiteral("ab")));
}

TEST(FindReplace, ReplaceTakesTheCurrentMatchAndUndoBringsItBack) {
    Find f(QStringLiteral("cat cat cat"));
    f.type(QStringLiteral("cat"));
    // Three keys over three matches wrap the index back to 0: "c" to 1, "ca" to 2, "cat" to 0.
    ASSERT_EQ(f.view.finder().matchIndex(), 0);
    f.bar()->replaceField()->setText(QStringLiteral("dog"));
    QTest::mouseClick(f.bar()->replaceButton(), Qt::LeftButton);
    // Only the first "cat" is replaced; of the two left, at 4 and 8, the one at 8 is current.
    EXPECT_EQ(f.view.text(), "dog cat cat");
    EXPECT_EQ(f.label(), "2/2") << "the second remaining match is current";
    // One undo restores the text, so the replacement is a single undo step.
    f.view.textView()->undo();
    EXPECT_EQ(f.view.text(), "cat cat cat");
}

TEST(FindReplace, ReplaceChecksTheStoredRangeStillHoldsTheQuery) {
    Find f(QStringLiteral("x cat"));
    f.type(QStringLiteral("cat"));
    // An edit before the match moves it; the stored range now covers " ca".
    setCaret(f.view, 0);
    // The two characters shift the only match from 2 to 4 after the search stored it.
    f.view.textView()->insertPlainText(QStringLiteral("yy"));
    f.view.finder().replaceCurrentMatch(QStringLiteral("dog"));
    // The word at its new place is replaced and the stale range is left as it is, so the result
    // keeps "yyx " intact.
    EXPECT_EQ(f.view.text(), "yyx dog");
}

TEST(FindReplace, ReplaceAllIsOneUndoableEdit) {
    // Five matches ignoring case; replace all turns each into "bc".
    Find f(QStringLiteral("a-A-a-a-A"));
    f.bar()->findField()->setText(QStringLiteral("a"));
    f.bar()->replaceField()->setText(QStringLiteral("bc"));
    QTest::mouseClick(f.bar()->replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(f.view.text(), "bc-bc-bc-bc-bc");
    EXPECT_EQ(f.label(), "0/5");
    EXPECT_TRUE(f.view.finder().matches().empty());
    // One undo takes back all five replacements and one redo puts them all back, so replace all is
    // one undo step.
    f.view.textView()->undo();
    EXPECT_EQ(f.view.text(), "a-A-a-a-A");
    f.view.textView()->redo();
    EXPECT_EQ(f.view.text(), "bc-bc-bc-bc-bc");

    // Here the query is "zz", with no match in the text, so the label shows the no-matches text.
    f.view.finder().replaceAllMatches(QStringLiteral("zz"), QStringLiteral("y"));
    EXPECT_EQ(f.label(), qs(Loc::noMatches()));
}

TEST(FindReplace, OnlyTheMatchesOnScreenAreDrawn) {
    EditorView view;
    view.resize(600, 300);
    view.show();
    // 20000 'e' with every tenth turned into a newline leaves 2000 lines of nine 'e' each, so
    // 18000 matches of "e".
    editortest::setText(view, QString(20000, QLatin1Char('e'))
                                  .replace(QStringLiteral("eeeeeeeeee"), QStringLiteral("eeeeeeeee\n")));
    view.finder().find(QStringLiteral("e"), true);
    EXPECT_EQ(view.finder().matches().size(), 18000u);
    // A 300-pixel view shows only some lines, so the drawn count must fall well below 18000 yet
    // exceed the nine of a single line.
    EXPECT_LT(view.textView()->drawnHighlightCount(), 1000);
    EXPECT_GT(view.textView()->drawnHighlightCount(), 9);
}

TEST(FindReplace, PressesWhileALongTextIsSearchedEndAsWithTheMatchesAtHand) {
    // Each case is pressed into an editor that searches at once and into one that searches in
    // slices (where every press but the first comes while a search is still under way): both
    // must end with the same text, matches, current match, label, highlights and selection.
    const QString text = QStringLiteral("ab xa AB\nab ax ab\naB ab\nxb ab a\nb ab ");
    const struct {
        const char* name;
        std::function<void(Find&)> presses;
    } cases[] = {
        {"typing", [](Find& f) { f.type(QStringLiteral("ab")); }},
        {"arrows",
         [](Find& f) {
             f.type(QStringLiteral("ab"));
             f.click(&FindReplaceBar::nextButton);
             f.click(&FindReplaceBar::nextButton);
             f.click(&FindReplaceBar::prevButton);
         }},
        {"replace, then the arrow",
         [](Find& f) {
             f.type(QStringLiteral("ab"));
             f.bar()->replaceField()->setText(QStringLiteral("X"));
             f.click(&FindReplaceBar::replaceButton);
             f.click(&FindReplaceBar::replaceButton);
             f.click(&FindReplaceBar::nextButton);
         }},
        {"replace all, then typing on",
         [](Find& f) {
             f.type(QStringLiteral("a"));
             f.bar()->replaceField()->setText(QStringLiteral("--"));
             f.click(&FindReplaceBar::replaceAllButton);
             f.type(QStringLiteral("-"));
         }},
        {"the field emptied",
         [](Find& f) {
             f.type(QStringLiteral("ab"));
             QTest::keyClick(f.bar()->findField(), Qt::Key_Backspace);
             QTest::keyClick(f.bar()->findField(), Qt::Key_Backspace);
         }},
        {"an edit, then the arrow",
         [](Find& f) {
             f.type(QStringLiteral("ab"));
             // A cursor made on the document starts at position 0, so the edit lands at the very
             // start of the text without moving the view's caret.
             QTextCursor(f.view.textView()->document()).insertText(QStringLiteral("ab "));
             f.click(&FindReplaceBar::nextButton);
         }},
        {"an edit, then replace",
         [](Find& f) {
             f.type(QStringLiteral("ab"));
             f.bar()->replaceField()->setText(QStringLiteral("Y"));
             QTextCursor(f.view.textView()->document()).insertText(QStringLiteral("zz"));
             f.click(&FindReplaceBar::replaceButton);
         }},
        {"a query across lines",
         [](Find& f) {
             f.view.finder().find(QStringLiteral("B\nA"), true);
             f.view.finder().find(QStringLiteral("b\na"), false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Find atOnce(text);
        Find sliced(text, true);
        c.presses(atOnce);
        c.presses(sliced);
        // The sliced editor must still be searching after the presses, which shows they arrived
        // while a search was under way.
        EXPECT_TRUE(sliced.view.finder().isSearching()) << c.name;
        // Only once the sliced search has finished are the two editors compared field by field.
        ASSERT_TRUE(sliced.searchDone()) << c.name;
        EXPECT_EQ(sliced.view.text(), atOnce.view.text()) << c.name;
        EXPECT_EQ(sliced.view.finder().matches(), atOnce.view.finder().matches()) << c.name;
        EXPECT_EQ(sliced.view.finder().matchIndex(), atOnce.view.finder().matchIndex()) << c.name;
        EXPECT_EQ(sliced.label(), atOnce.label()) << c.name;
        EXPECT_EQ(sliced.view.textView()->findHighlights(), atOnce.view.textView()->findHighlights())
            << c.name;
        EXPECT_EQ(sliced.selection(), atOnce.selection()) << c.name;
        // One undo each must bring both to the same text, so edits made mid-search are undone like
        // those made at once.
        sliced.view.textView()->undo();
        atOnce.view.textView()->undo();
        EXPECT_EQ(sliced.view.text(), atOnce.view.text()) << c.name << ", undone";
    }
}

TEST(FindReplace, ANewerKeyOrAnEditTakesThePlaceOfTheSearchUnderWay) {
    // Twenty copies of the lines searched three characters at a time keep a search under way
    // across many event-loop passes.
    Find f(QStringLiteral("cat cow\ncatalog CAT\n").repeated(20), true);
    const QString before = f.label();
    // Whatever is shown at any moment is a match of what the field holds in the text as it is.
    const auto shownHoldsTheQuery = [&] {
        const QString query = f.bar()->findField()->text();
        for (const textsearch::Range& r : f.view.textView()->findHighlights())
            if (!holds(f.view, r, query)) return false;
        return true;
    };
    // Each pass handles pending events once and then checks the highlights, so a stale highlight
    // shown even for one pass fails the test.
    const auto passes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            ASSERT_TRUE(shownHoldsTheQuery());
        }
    };
    f.type(QStringLiteral("c"));
    passes(5);
    f.type(QStringLiteral("a"));
    passes(5);
    f.type(QStringLiteral("t"));
    passes(5);
    // After fifteen passes the search is still running and the label still shows what it showed
    // before any typing.
    ASSERT_TRUE(f.view.finder().isSearching());
    EXPECT_EQ(f.label(), before) << "the label waits for the search";
    // Before what the search has read (and after the caret): it starts again, from the top.
    ASSERT_GT(f.view.finder().search().searched(), 1);
    QTextCursor head(f.view.textView()->document());
    head.setPosition(1);
    head.insertText(QStringLiteral("CAT "));
    passes(5);
    QTextCursor tail(f.view.textView()->document());
    tail.movePosition(QTextCursor::End);
    // This edit lands at the end, past what the search has read so far.
    tail.insertText(QStringLiteral(" cat"));
    // The highlight check runs on every turn of the wait, not only at its end.
    ASSERT_TRUE(runUntil([&] {
        EXPECT_TRUE(shownHoldsTheQuery());
        return !f.view.finder().isSearching();
    }));
    // The final matches must equal a fresh search of the final text, and three keys from the first
    // match leave index 3, label 4 of however many there are.
    const auto expected = textsearch::findAll(f.view.text(), QStringLiteral("cat"));
    EXPECT_EQ(f.view.finder().matches(), expected);
    EXPECT_EQ(f.label(), QStringLiteral("4/%1").arg(expected.size())) << "three keys, three steps";
    EXPECT_EQ(std::get<2>(f.selection()).toLower(), QStringLiteral("cat"));
}

TEST(FindReplace, MatchesThatComeInLaterLeaveTheCaretWhereTheUserPutIt) {
    // Each 16-character line holds "cat" at 2 and 12, so the ten lines give 20 matches.
    Find f(QStringLiteral("a cat and a cat\n").repeated(10), true);
    f.type(QStringLiteral("cat"));
    // The user clicks into the text meanwhile: the key typed next must not land on a match.
    setCaret(f.view, 1);
    ASSERT_TRUE(f.searchDone());
    // After the search ends, the caret stays at 1 with nothing selected, while the label already
    // reads 4/20 from the three keys and all 20 matches are highlighted.
    EXPECT_EQ(f.selection(), std::make_tuple(1, 1, QString()));
    EXPECT_EQ(f.label(), "4/20");
    EXPECT_EQ(f.view.textView()->findHighlights().size(), 20u);
    // The next press takes it to the match.
    f.click(&FindReplaceBar::nextButton);
    // Next moves from the current match, index 3 at 28, to index 4, the first "cat" of the third
    // line: 32 plus 2 gives 34 to 37; the caret at 1 plays no part.
    EXPECT_EQ(f.selection(), std::make_tuple(34, 37, QStringLiteral("cat")));
}

TEST(FindReplace, ClosingTheBarOrTheTabMidSearchLeavesTheTextAlone) {
    const QString text = QStringLiteral("one cat, two cats\n").repeated(30);
    {
        Find f(text, true);
        setCaret(f.view, 5);
        f.type(QStringLiteral("cat"));
        f.bar()->replaceField()->setText(QStringLiteral("dog"));
        f.click(&FindReplaceBar::replaceButton);
        // Replace and replace all are clicked while the sliced search is still running.
        f.click(&FindReplaceBar::replaceAllButton);
        ASSERT_TRUE(f.view.finder().isSearching());
        QTest::keyClick(f.bar()->findField(), Qt::Key_Escape);
        EXPECT_FALSE(f.view.finder().isSearching());
        EXPECT_FALSE(f.view.finder().search().isRunning());
        // Events queued before Escape run here; the text, the highlights and the caret must come
        // out as they were.
        testsupport::drainEvents();
        EXPECT_EQ(f.view.text(), text) << "nothing that waited is done once the bar is gone";
        EXPECT_TRUE(f.view.textView()->findHighlights().empty());
        EXPECT_EQ(f.selection(), std::make_tuple(5, 5, QString()));
        // Open again, it searches afresh.
        f.view.finder().showBar();
        f.type(QStringLiteral("two"));
        ASSERT_TRUE(f.searchDone());
        // Three keys over the 30 matches of "two" leave index 3, so 4/30.
        EXPECT_EQ(f.label(), "4/30");
    }
    {
        // The view is made on the heap, with a guarded pointer to see when it is gone.
        auto* view = new EditorView;
        const QPointer<EditorView> alive(view);
        view->finder().search().setLimits({.wholeTextBelow = 0, .sliceChars = 3});
        editortest::setText(*view, text);
        view->finder().showBar();
        QTest::keyClicks(view->finder().bar()->findField(), QStringLiteral("cat"));
        ASSERT_TRUE(view->finder().isSearching());
        // The view is deleted while its search is under way; the block passes when the event loop
        // keeps running after the view is gone without a failure.
        view->deleteLater();
        ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }));
        testsupport::drainEvents();
    }
}

// In every interface language the bar's fields are named for a screen reader as their placeholders
// name them ("Find", "Replace"), every button of the bar by words of that language and no two alike
// (the arrows and the cross read aloud say nothing of what they do), and the buttons show their
// labels whole ("Ersetzen"): each label fits inside the room the style gives it in its button, in an
// editor of the usual width and in a narrow one.
TEST(FindReplace, TheFieldsAreNamedAndTheLabelsWholeInEveryLanguage) {
    testsupport::TestLanguage language("en");
    Find f(QStringLiteral("some text"));
    FindReplaceBar* bar = f.bar();
    // Builds a button style option as the button itself would, flat or not, asks the style for the
    // room it leaves for contents, and requires the text's width in the button's font to fit in
    // that room.
    const auto whole = [](const QPushButton* button) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return QFontMetricsF(button->font()).horizontalAdvance(button->text()) <= room.width();
    };
    for (const std::string& code : Loc::supported()) {
        SCOPED_TRACE(code);
        language.choose(code);
        // Collects each button's spoken name; the set's size equal to the button count means no
        // two names are alike.
        QSet<QString> buttonNames;
        for (QPushButton* button : bar->findChildren<QPushButton*>()) {
            QAccessibleInterface* said = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(said, nullptr);
            const QString name = said->text(QAccessible::Name);
            // Each spoken name needs at least one letter, so a button read only as a symbol or
            // left blank fails.
            EXPECT_TRUE(std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); }))
                << "the button " << button->text().toStdString() << " is read as \"" << name.toStdString()
                << "\"";
            buttonNames.insert(name);
        }
        EXPECT_EQ(buttonNames.size(), bar->findChildren<QPushButton*>().size()) << "two buttons read alike";
        // The layout is checked at the usual width and at a narrow 340 pixels; draining events
        // lets the bar lay itself out again after each resize.
        for (const int width : {600, 340}) {
            SCOPED_TRACE(width);
            f.view.resize(width, 400);
            testsupport::drainEvents();
            const std::pair<QLineEdit*, std::string> fields[] = {{bar->findField(), Loc::editorFind()},
                                                                 {bar->replaceField(), Loc::editorReplace()}};
            for (const auto& [field, name] : fields) {
                QAccessibleInterface* said = QAccessible::queryAccessibleInterface(field);
                ASSERT_NE(said, nullptr);
                EXPECT_EQ(said->text(QAccessible::Name), qs(name));
            }
            for (QPushButton* button : {bar->replaceButton(), bar->replaceAllButton()}) {
                EXPECT_TRUE(whole(button))
                    << button->text().toStdString() << " is cut in " << button->width() << " pixels";
                // Each button must end within the bar, not past its right edge.
                EXPECT_LE(button->geometry().right(), bar->width()) << button->text().toStdString();
            }
            // The second row keeps its buttons apart and beside the field.
            EXPECT_LT(bar->replaceField()->geometry().right(), bar->replaceButton()->geometry().left());
            EXPECT_LT(bar->replaceButton()->geometry().right(), bar->replaceAllButton()->geometry().left());
        }
    }
}
