// The files card: one row per changed file up to 30, rebuilt only when the list changes, the diff a
// click opens below its row (at most 200 coloured lines), the row's hover and menu, and the label
// that slides a long name while the pointer rests on it.
#include "GitPanelViewTestSupport.h"
#include "GitTestSupport.h"
#include "git/ClickableFileRow.h"
#include "git/GitPanelModel.h"
#include "git/GitPanelView.h"
#include "git/GitRowText.h"
#include "git/InlineDiff.h"
#include "git/MarqueeLabel.h"
#include "support/GitPanelViewTestAccess.h"
#include "support/Waits.h"

#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace gittest;

namespace {

// Collects the file rows in layout order. It skips every other item in the stack, such as an open
// InlineDiffView; a spacer's null widget() also casts to null and is skipped.
std::vector<ClickableFileRow*> rowsOf(GitPanelView& panel) {
    std::vector<ClickableFileRow*> rows;
    for (int i = 0; i < internals(panel).filesStack()->count(); ++i)
        if (auto* row = qobject_cast<ClickableFileRow*>(internals(panel).filesStack()->itemAt(i)->widget()))
            rows.push_back(row);
    return rows;
}

// Matches on the entry's raw path bytes, not on the shown text. A name with a newline is therefore
// found by its real name although its row shows it quoted and escaped. Returns null when no row
// has that path.
ClickableFileRow* rowFor(GitPanelView& panel, const QString& path) {
    for (ClickableFileRow* row : rowsOf(panel))
        if (row->entry.path == path.toUtf8()) return row;
    return nullptr;
}

// The index in the files stack of the open diff, -1 without one.
int diffIndex(GitPanelView& panel) {
    for (int i = 0; i < internals(panel).filesStack()->count(); ++i)
        if (qobject_cast<InlineDiffView*>(internals(panel).filesStack()->itemAt(i)->widget())) return i;
    return -1;
}

// The layout position of w, compared with diffIndex to check that a diff sits at its row's index +
// 1.
int indexOf(GitPanelView& panel, QWidget* w) {
    return internals(panel).filesStack()->indexOf(w);
}

// Sends a synthetic enter event synchronously, so the widget's hover handling runs at once without
// a real pointer. The local, window and screen positions are all (1,1).
void enter(QWidget* w) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(w, &event);
}

// A plain Leave event, delivered the same way, ends the hover that enter started.
void leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

// Forty files f00..f39 are written; arg(i, 2, 10, '0') pads the number so the names sort in order.
// Only 30 rows are built, the status counts all 40, and the rest appear as "… and 10 more" (40 −
// 30). Each row is 18 px tall, and an untracked file reads "NEW".
TEST(GitFileRows, FortyChangedFilesShowThirtyRowsAndCountForty) {
    Sandbox box;
    const QString repo = makeRepo(box, "many");
    for (int i = 0; i < 40; ++i)
        writeFile(repo + QStringLiteral("/f%1.txt").arg(i, 2, 10, QLatin1Char('0')), "x");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    EXPECT_EQ(rowsOf(*panel).size(), 30u);
    EXPECT_EQ(internals(*panel).statusLabel()->text(), "40 files changed");
    EXPECT_LE(internals(*panel).filesScrollView()->height(), GitPanelView::kMaxFilesHeight);
    EXPECT_EQ(rowsOf(*panel).front()->height(), 18);
    EXPECT_EQ(plainText(rowsOf(*panel).front()->marqueeLabel()->attributedText()), "NEW  f00.txt");
    EXPECT_FALSE(internals(*panel).moreFilesLabel()->isHidden());
    EXPECT_EQ(internals(*panel).moreFilesLabel()->text(), "… and 10 more");
}

// Paths are shown relative to the repository root even though the folder shown is src. Special
// names are quoted as git status does: newline as \n, tab as \t, a quote as \". The right-to-left
// mark is shown as its UTF-8 bytes in octal, while é stays as it is. An untracked folder is one
// row with a trailing slash.
TEST(GitFileRows, RowsShowThePathInTheRepositoryEscapedAsGitStatusDoes) {
    Sandbox box;
    const QString repo = makeRepo(box, "paths");
    QDir().mkpath(repo + "/src");
    commitFile(repo, "src/main.c", "int main;\n", "main");
    writeFile(repo + "/src/main.c", "int main(void);\n");
    QDir().mkpath(repo + "/untracked dir");
    writeFile(repo + "/untracked dir/x.txt", "x");
    writeFile(repo + "/new\nline.txt", "n");
    writeFile(repo + "/tab\there \"q\".txt", "t");
    writeFile(repo + QString::fromUtf8("/caf\u00e9 \u202Etxt.exe"), "b");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo + "/src"));
    QStringList shown;
    for (ClickableFileRow* row : rowsOf(*panel)) shown << plainText(row->marqueeLabel()->attributedText());
    shown.sort();
    QStringList expected{
        "MODIFIED  src/main.c", "NEW  \"new\\nline.txt\"", "NEW  \"tab\\there \\\"q\\\".txt\"",
        QString::fromUtf8("NEW  \"caf\u00e9 \\342\\200\\256txt.exe\""), "NEW  untracked dir/"};
    expected.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(internals(*panel).moreFilesLabel()->isHidden());
    // The row still acts on the file itself.
    EXPECT_NE(rowFor(*panel, "new\nline.txt"), nullptr);
}

// A click on a row toggles its diff. Clicking another row moves the single diff below that row.
TEST(GitFileRows, ClickingOpensClosesAndReplacesTheDiff) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    commitFile(repo, "a.txt", "one\ntwo\n", "a");
    commitFile(repo, "b.txt", "b\n", "b");
    writeFile(repo + "/a.txt", "one\nthree\n");
    writeFile(repo + "/b.txt", "bee\n");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    ClickableFileRow* a = rowFor(*panel, "a.txt");
    ClickableFileRow* b = rowFor(*panel, "b.txt");
    ASSERT_TRUE(a && b);

    // onClick is called directly instead of through a mouse event. The diff is loaded
    // asynchronously, hence the wait for currentDiffView.
    a->onClick();
    ASSERT_TRUE(waitFor([&] { return internals(*panel).currentDiffView() != nullptr; }));
    EXPECT_EQ(diffIndex(*panel), indexOf(*panel, a) + 1) << "the diff opens directly below its row";
    auto* diff = qobject_cast<InlineDiffView*>(internals(*panel).currentDiffView());
    std::vector<QString> texts;
    for (const DiffLine& line : diff->lines()) texts.push_back(line.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "-two"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "+three"), texts.end());

    a->onClick();
    EXPECT_EQ(internals(*panel).currentDiffView(), nullptr) << "a second click closes it";
    EXPECT_FALSE(internals(*panel).expandedDiffFile());

    // a opens again and b is clicked at once, so b's diff replaces a's. drainEvents lets pending
    // work finish before the count. A late answer for a must not leave a second diff in the stack.
    a->onClick();
    b->onClick();
    ASSERT_TRUE(waitFor([&] {
        return internals(*panel).currentDiffView() && internals(*panel).expandedDiffFile() == "b.txt";
    }));
    testsupport::drainEvents();
    EXPECT_EQ(diffIndex(*panel), indexOf(*panel, b) + 1);
    int diffs = 0;
    for (int i = 0; i < internals(*panel).filesStack()->count(); ++i)
        if (qobject_cast<InlineDiffView*>(internals(*panel).filesStack()->itemAt(i)->widget())) ++diffs;
    EXPECT_EQ(diffs, 1) << "only the second diff shows";
}

// entry.x and entry.y are the index and work-tree letters of git status: " M" is a change not yet
// staged.
TEST(GitFileRows, TheSameListKeepsRowsAndDiffAndAChangedLetterRebuilds) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    commitFile(repo, "a.txt", "one\n", "a");
    writeFile(repo + "/a.txt", "two\n");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    ClickableFileRow* row = rowFor(*panel, "a.txt");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->entry.x, u' ');
    EXPECT_EQ(row->entry.y, u'M');
    row->onClick();
    ASSERT_TRUE(waitFor([&] { return internals(*panel).currentDiffView() != nullptr; }));
    QWidget* diff = internals(*panel).currentDiffView();

    // A refresh that yields the same entries keeps the same row pointers and the same open diff
    // widget.
    ASSERT_TRUE(refreshed(*panel));
    EXPECT_EQ(rowFor(*panel, "a.txt"), row) << "the same list rebuilds nothing";
    EXPECT_EQ(internals(*panel).currentDiffView(), diff) << "and the diff stays open";

    // " M" becomes "M ": staged, so the rows are rebuilt and the diff closes.
    git(repo, {"add", "a.txt"});
    // After the add, the entry reads "M ", a different list, so the rows are rebuilt and the diff
    // closes. Its new diff compares the index with HEAD, which is why "+two" appears although the
    // work tree holds the same text.
    ASSERT_TRUE(refreshed(*panel));
    EXPECT_EQ(internals(*panel).currentDiffView(), nullptr);
    ClickableFileRow* staged = rowFor(*panel, "a.txt");
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->entry.x, u'M');
    // A staged change is shown from the index.
    staged->onClick();
    ASSERT_TRUE(waitFor([&] { return internals(*panel).currentDiffView() != nullptr; }));
    bool added = false;
    for (const DiffLine& line : qobject_cast<InlineDiffView*>(internals(*panel).currentDiffView())->lines())
        added = added || line.text == "+two";
    EXPECT_TRUE(added);
}

TEST(GitFileRows, DiffLinesAreCappedAndColouredByHowTheyBegin) {
    QStringList many;
    for (int i = 0; i < 250; ++i) many << QStringLiteral("+line %1").arg(i);
    const std::vector<DiffLine> capped = diffLines(many.join('\n'));
    ASSERT_EQ(capped.size(), 200u);
    EXPECT_EQ(capped.back().text, "+line 199");

    struct Case {
        QString line;
        theme::Ink color;
    };
    const Case cases[] = {
        {"+++ b/a.txt", UiRole::secondaryText},
        {"--- a/a.txt", UiRole::secondaryText},
        {"+added", UiRole::green},
        {"-removed", UiRole::red},
        {"@@ -1 +1 @@", UiRole::blue},
        {" context", UiRole::secondaryText},
        {"", UiRole::secondaryText},
    };
    for (const Case& c : cases) EXPECT_EQ(diffLineColor(c.line), c.color) << c.line.toStdString();

    // Empty lines are kept; the last line has no line end after it.
    const std::vector<DiffLine> kept = diffLines("a\n\nb");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].text, "");
    // The same 250-line text in a view 280 px wide. heightForWidth reports kMaxDiffHeight instead
    // of the full text height.
    InlineDiffView view(many.join('\n'));
    view.resize(280, 100);
    EXPECT_EQ(view.heightForWidth(280), kMaxDiffHeight) << "a long diff scrolls inside 180 px";
}

// contextMenu returns null until onIgnore is set. The ignore button shows only between enter and
// leave. Both the menu action and the button call onIgnore, giving 2, and neither reaches onClick.
TEST(GitFileRows, TheRowShowsItsIgnoreButtonOnHoverAndOffersIgnoreInItsMenu) {
    ClickableFileRow row;
    row.resize(200, 18);
    row.show();
    EXPECT_EQ(row.contextMenu(), nullptr) << "no menu without an ignore handler";
    int ignored = 0, clicked = 0;
    row.onIgnore = [&] { ++ignored; };
    row.onClick = [&] { ++clicked; };

    EXPECT_FALSE(row.isIgnoreButtonShown());
    enter(&row);
    EXPECT_TRUE(row.isIgnoreButtonShown());
    leave(&row);
    EXPECT_FALSE(row.isIgnoreButtonShown());

    std::unique_ptr<QMenu> menu = row.contextMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Add to .gitignore");
    menu->actions()[0]->trigger();
    row.ignoreBtn()->click();
    EXPECT_EQ(ignored, 2);
    EXPECT_EQ(clicked, 0);
}

// The label scrolls only when the text is wider than the label by more than 5 px. An overflow of 4
// or 5 stays still, while 6 scrolls.
TEST(GitFileRows, ALabelScrollsOnlyWhenItsTextOverflowsByMoreThanFive) {
    MarqueeLabel label;
    label.setAttributedText({{"some-rather-long-file-name.txt", QFont(), UiRole::text}});
    const int textWidth = static_cast<int>(label.textWidth());
    for (const auto& [overflow, scrolls] : {std::pair{4, false}, std::pair{5, false}, std::pair{6, true}}) {
        SCOPED_TRACE(overflow);
        label.resize(textWidth - overflow, 16);
        enter(&label);
        EXPECT_EQ(label.isScrolling(), scrolls);
        leave(&label);
    }
    // Hovered, the text waits and then slides left; leaving brings it back to the start.
    label.resize(textWidth - 20, 16);
    enter(&label);
    // The slide starts after a delay, hence the wait of up to 5000 ms for a negative offset.
    ASSERT_TRUE(waitFor([&] { return label.offset() < 0; }, 5000));
    leave(&label);
    EXPECT_FALSE(label.isScrolling());
    // Leaving stops the scrolling at once. The offset may take time to come back to 0, so it is
    // waited for.
    EXPECT_TRUE(waitFor([&] { return label.offset() == 0; }, 5000));
}
