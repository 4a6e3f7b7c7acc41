/*
 * Tests findScrollbackMatches() on small terminals printed line by line, then SearchSession
 * against a quiet TerminalView and a FakePaletteHost. The session searches the terminal set on
 * palette->terminal and reports through palette->toasts. The session tests check highlights, the
 * current index, the scroll position, the toast's badge, text and colour, the cleanup timer, and
 * the cases with no terminal or no tab. One test also copies the session's highlights into the
 * view test's host to check how the view draws them.
 */
#include "palette/ScrollbackSearch.h"

#include "PaletteTestSupport.h"
#include "engine/Terminal.h"
#include "palette/SearchSession.h"
#include "support/Waits.h"
#include "terminalview/ViewTestSupport.h"

namespace {

// A terminal of 20 columns and 3 rows that printed `lines`, one per row.
std::unique_ptr<Terminal> printed(const QStringList& lines) {
    // Three rows means five printed lines push two into the scrollback.
    auto term = std::make_unique<Terminal>(20, 3);
    for (int i = 0; i < lines.size(); ++i) {
        // "\r\n" comes before every line except the first, so the last line stays on the bottom
        // row with no empty row after it.
        const QByteArray bytes = (i ? QStringLiteral("\r\n") : QString()).toUtf8() + lines[i].toUtf8();
        term->process(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }
    return term;
}

} // namespace

TEST(ScrollbackSearch, MatchesInScrollbackAndScreen) {
    struct Case {
        QStringList lines;
        QString query;
        std::vector<SearchHighlight> matches;
    };
    // Each match is row, column and length. Matches do not overlap: "aa" in "aaaa" is found at 0
    // and 2, not at 1. Wide characters take two cells, so in "a 漢字 b" the b sits at column 7 (a 0,
    // space 1, 漢 2-3, 字 4-5, space 6).
    const std::vector<Case> cases{
        {{"Foo foo FOO"}, "foo", {{0, 0, 3}, {0, 4, 3}, {0, 8, 3}}},
        {{"aaaa"}, "aa", {{0, 0, 2}, {0, 2, 2}}},
        // Five lines on three rows: two went to the scrollback, the newest is row -1.
        {{"needle one", "needle two", "x", "y", "z"}, "NEEDLE", {{-2, 0, 6}, {-1, 0, 6}}},
        // "İ" lowercases to two code points elsewhere; here each cell stays one, so the columns hold.
        {{"İx İx"}, "x", {{0, 1, 1}, {0, 4, 1}}},
        {{"İstanbul"}, "i", {{0, 0, 1}}},
        {{"a 漢字 b"}, "b", {{0, 7, 1}}},
        {{"nothing"}, "zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const auto term = printed(c.lines);
        EXPECT_EQ(findScrollbackMatches(*term, c.query), c.matches);
    }
}

class SearchSessionTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        palette = std::make_unique<FakePaletteHost>(*defaults);
        // The session keeps the fake host it reports to. TearDown destroys the session before the
        // view, and both before ViewTest's own teardown.
        session = std::make_unique<SearchSession>(*palette);
        view = makeQuietView(QSize(400, 120));
        palette->terminal = view.get();
    }
    void TearDown() override {
        session.reset();
        view.reset();
        ViewTest::TearDown();
    }
    std::unique_ptr<FakePaletteHost> palette;
    std::unique_ptr<SearchSession> session;
    std::unique_ptr<TerminalView> view;
};

TEST_F(SearchSessionTest, ASearchHighlightsEveryMatchAndScrollsToTheLast) {
    QByteArray lines;
    for (int i = 0; i < 60; ++i) lines += (i == 3 ? QByteArray("a Foo here\r\n") : QByteArray("line\r\n"));
    feed(*view, lines + "Foo foo FOO");
    session->performScrollbackSearch(QStringLiteral("foo"));
    const auto& found = session->searchHighlights();
    // One scrollback match plus three on the screen make 4. "Foo" starts at column 2 of "a Foo
    // here", and the current index 3 is the last match.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_LT(found[0].row, 0) << "the scrollback line comes first";
    EXPECT_EQ(found[0].col, 2);
    EXPECT_EQ(session->searchCurrentIndex(), 3);
    EXPECT_EQ(session->searchQuery(), QStringLiteral("foo"));
    EXPECT_EQ(session->highlights(view.get()).size(), 4u);
    EXPECT_TRUE(session->highlights(nullptr).empty()) << "only the searched terminal draws them";
    // The last match is already on the screen, so the view stays at offset 0.
    EXPECT_EQ(view->scroller().offset(), 0.0) << "the last match is on the screen";
    ASSERT_EQ(palette->toasts.size(), 1u);
    // The badge reads current/total; with the index at 3 it is 4/4.
    EXPECT_EQ(palette->toasts[0].badge, QStringLiteral("4/4"));
    EXPECT_EQ(palette->toasts[0].text, QStringLiteral("\"foo\""));
    EXPECT_EQ(palette->toasts[0].identifier, QStringLiteral("searchToast"));
    EXPECT_EQ(palette->toasts[0].color, QColor::fromRgbF(0.75f, 0.52f, 0.08f, 1.0f));

    // A match only in the scrollback scrolls its line to the top of the view.
    session->performScrollbackSearch(QStringLiteral("here"));
    ASSERT_EQ(session->searchHighlights().size(), 1u);
    const SearchHighlight only = session->searchHighlights()[0];
    // The offset is the cell height times minus the row, which puts the match's line at the top: a
    // match at row -5 scrolls by five cell heights.
    EXPECT_DOUBLE_EQ(view->scroller().offset(), view->cellH() * double(-only.row));
    // The view draws the current match on the top row it scrolled to.
    host.highlights = session->searchHighlights();
    host.currentHighlight = session->searchCurrentIndex();
    view->show();
    const QImage image = grabImage(*view);
    // The probe lands one and a half cells into the four-cell "here", halfway down the top row.
    // Red must exceed blue by more than 60 there.
    const QPoint probe(int(TerminalView::paddingX + view->cellW() * (double(only.col) + 1.5)),
                       int(TerminalView::paddingY + view->cellH() * 0.5));
    const QColor match = image.pixelColor(probe);
    EXPECT_GT(match.red(), match.blue() + 60) << "the current match glows orange";

    // A failed search says so and keeps the earlier highlights.
    session->performScrollbackSearch(QStringLiteral("absent"));
    // A failed search shows badge "0" and its own text and colour, and it keeps the earlier
    // highlights and query.
    EXPECT_EQ(palette->toasts.back().badge, QStringLiteral("0"));
    EXPECT_EQ(palette->toasts.back().text, QStringLiteral("no matches for \"absent\""));
    EXPECT_EQ(palette->toasts.back().color, QColor::fromRgbF(0.6f, 0.2f, 0.18f, 1.0f));
    EXPECT_EQ(session->searchHighlights().size(), 1u);
    EXPECT_EQ(session->searchQuery(), QStringLiteral("here"));
}

TEST_F(SearchSessionTest, TheCleanUpAndATabSwitchForgetTheMatches) {
    feed(*view, "Foo foo FOO");
    session->performScrollbackSearch(QStringLiteral("foo"));
    // A search schedules a cleanup; clearSearchState() drops the matches and cancels it.
    EXPECT_TRUE(session->isCleanupPending());
    session->clearSearchState(); // what a tab switch does
    EXPECT_TRUE(session->searchHighlights().empty());
    EXPECT_EQ(session->searchCurrentIndex(), -1);
    EXPECT_FALSE(session->isCleanupPending());

    // A 50 ms interval lets the cleanup timer clear the highlights and the query within the test's
    // patience.
    session->setCleanupInterval(50);
    session->performScrollbackSearch(QStringLiteral("foo"));
    ASSERT_EQ(session->searchHighlights().size(), 3u);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session->searchHighlights().empty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(session->searchQuery(), QString());
}

TEST_F(SearchSessionTest, AnEditorTabOrNoTabSearchesNothing) {
    feed(*view, "Foo");
    // A missing terminal, or a terminal with no tabs, finds nothing and shows no toast.
    palette->terminal = nullptr;
    session->performScrollbackSearch(QStringLiteral("foo"));
    palette->terminal = view.get();
    palette->tabs = 0;
    session->performScrollbackSearch(QStringLiteral("foo"));
    EXPECT_TRUE(session->searchHighlights().empty());
    EXPECT_TRUE(palette->toasts.empty());
}
