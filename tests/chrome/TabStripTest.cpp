/*
 * Exercises the header's tab strip through HeaderBarView and its test-access internals. A Strip
 * fixture builds a 1200-wide window with a header, records the reorder, rename, click and close
 * callbacks in order, and pushes numbered tabs through updateTabs. The tests cover the overflow
 * signs and scrolling, when updateTabs builds tab views anew or renames them in place, fade-in,
 * clicks and closes, the tabslots arithmetic behind dragging, the rename field, hover, the close
 * button's contrast and the narrowest layout. The geometry checks expect each tab to be 160 by 24,
 * placed at steps of 163.
 */
#include "ChromeTestSupport.h"
#include "chrome/HeaderBarView.h"
#include "chrome/HorizontalScrollArea.h"
#include "chrome/HoverButton.h"
#include "chrome/TabCloseButton.h"
#include "chrome/TabItemView.h"
#include "chrome/TabSlots.h"
#include "platform/PlainText.h"
#include "support/HeaderBarViewTestAccess.h"
#include "theme/Contrast.h"
#include "theme/UiPalette.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace chrometest;

namespace {

// Fixture: the window is owned by a unique_ptr and the header is its child, so both go when the
// Strip does.
struct Strip {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    HeaderBarView* header = new HeaderBarView(window.get());
    QList<std::pair<int, int>> reorders;
    QList<std::pair<int, std::optional<QString>>> renames;
    QList<int> clicked, closed;

    Strip() {
        window->resize(1200, 300);
        header->setGeometry(0, 0, 1200, HeaderBarView::barHeight);
        window->show();
        // Each callback appends to a list, so a test can check both which events fired and their
        // order.
        header->onReorderTab = [this](int from, int to) { reorders << std::make_pair(from, to); };
        header->onTabRenamed = [this](int i, std::optional<QString> n) { renames << std::make_pair(i, n); };
        header->onTabClicked = [this](int i) { clicked << i; };
        header->onCloseTab = [this](int i) { closed << i; };
    }
    // Tab i is titled "tab i", with hue i/6 taken mod 1, so colours repeat every six tabs. For
    // example, tab 7 gets hue 7/6 mod 1 ≈ 0.167, the same as tab 1. Bell flags default to an empty
    // list.
    void push(int count, int active, QList<bool> bells = {}) {
        QStringList titles;
        QList<QColor> colors;
        for (int i = 0; i < count; ++i) {
            titles << QStringLiteral("tab %1").arg(i);
            colors << QColor::fromHsvF(std::fmod(i / 6.0, 1.0), 0.6, 1.0);
        }
        header->updateTabs(count, active, titles, colors, bells);
    }
    // Copies the raw pointers of the current tab views. Comparing two such lists shows whether
    // updateTabs kept the views or built new ones.
    QList<TabItemView*> tabs() const {
        QList<TabItemView*> out;
        for (const auto& t : internals(*header).tabItems()) out << t.data();
        return out;
    }
    // Sends the key straight to the rename field, so it is only meaningful while a rename is open.
    void key(int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(internals(*header).editField(), &e);
    }
};

} // namespace

// Ten tabs in a strip too narrow for them: it shows whole tabs only (never one cut down to its close
// button), the signs at its ends count the tabs beyond them, and they reach every tab; the wheel
// steps through whole tabs. In a window as narrow as the program allows, where the tool buttons
// leave no room for a tab, none is cut either and the signs count them all.
TEST(TabStrip, TabsBeyondTheStripAreCountedAndReachableAndNoneIsCut) {
    {
        Strip s;
        // A 320-wide header with ten tabs and the last one active.
        s.header->setGeometry(0, 0, 320, HeaderBarView::barHeight);
        s.push(10, 9);
        HorizontalScrollArea* view = internals(*s.header).tabScrollView();
        // The viewport's rectangle in the strip's content coordinates, starting at the scroll
        // offset.
        const QRect seen(QPoint(view->scrollX(), 0), view->viewport()->size());
        int shown = 0;
        for (TabItemView* tab : s.tabs())
            if (view->isVisible() && !seen.isEmpty() && tab->geometry().intersects(seen)) {
                EXPECT_TRUE(seen.contains(tab->geometry())) << "tab " << tab->tabIndex() << " is cut";
                ++shown;
            }
        // Reads a sign's number by removing every non-digit from its title: a title holding the
        // digits 1 and 2 reads 12, and a title with none reads 0.
        const auto count = [](HoverButton* sign) {
            const QString digits = sign->title().remove(QRegularExpression(QStringLiteral("\\D")));
            return digits.isEmpty() ? 0 : digits.toInt();
        };
        // Hidden on the left, plus shown, plus hidden on the right must add up to ten, so each tab
        // is counted exactly once.
        EXPECT_EQ(count(internals(*s.header).overflowLeft()) + shown +
                      count(internals(*s.header).overflowRight()),
                  10);
    }
    // At both widths the strip must overflow, as the assertion below requires, with room left for
    // at least one tab.
    for (const int width : {860, 560}) {
        SCOPED_TRACE(width);
        Strip s;
        s.header->setGeometry(0, 0, width, HeaderBarView::barHeight);
        s.push(10, 9);
        HorizontalScrollArea* view = internals(*s.header).tabScrollView();
        HoverButton* left = internals(*s.header).overflowLeft();
        HoverButton* right = internals(*s.header).overflowRight();
        const auto shownTabs = [&] {
            QList<int> shown;
            const QRect seen(QPoint(view->scrollX(), 0), view->viewport()->size());
            for (TabItemView* tab : s.tabs()) {
                if (!tab->geometry().intersects(seen)) continue;
                EXPECT_TRUE(seen.contains(tab->geometry())) << "tab " << tab->tabIndex() << " is cut";
                // No shown tab may be squeezed below kMinTabWidth to make more fit.
                EXPECT_GE(tab->width(), HeaderBarView::kMinTabWidth);
                shown << tab->tabIndex();
            }
            return shown;
        };
        const auto hiddenOf = [](HoverButton* sign) {
            const QString digits = sign->title().remove(QRegularExpression(QStringLiteral("\\D")));
            return digits.isEmpty() ? 0 : digits.toInt();
        };
        ASSERT_TRUE(left->isVisible() && right->isVisible()) << "the strip overflows";
        QList<int> shown = shownTabs();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.contains(9)) << "the active tab is on show";
        EXPECT_EQ(hiddenOf(left) + shown.size() + hiddenOf(right), 10);
        // The signs sit beside the scroll view, never on top of it.
        EXPECT_FALSE(left->geometry().intersects(view->geometry()));
        EXPECT_FALSE(right->geometry().intersects(view->geometry()));
        QSet<int> reached(shown.begin(), shown.end());
        // Clicks the left sign until it counts nothing, at most ten times. After each click the
        // three counts must still add to ten, and every index ever shown is collected.
        for (int i = 0; i < 10 && hiddenOf(left) > 0; ++i) {
            left->onClick();
            shown = shownTabs();
            reached.unite(QSet<int>(shown.begin(), shown.end()));
            EXPECT_EQ(hiddenOf(left) + shown.size() + hiddenOf(right), 10);
        }
        // After walking left from tab 9, every tab has been shown at some point, and the strip now
        // starts at tab 0.
        EXPECT_EQ(reached.size(), 10) << "every tab was reached";
        EXPECT_TRUE(shownTabs().contains(0));
        // One wheel notch (angle delta -120) on the viewport, with tab 0 first, must move by
        // exactly one whole tab, leaving tab 1 first.
        QWheelEvent wheel(QPointF(5, 5), view->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        EXPECT_EQ(shownTabs().first(), 1) << "one notch, one tab";
    }
    // Room for every tab: no signs, and the strip is as before.
    Strip wide;
    // With room for three tabs, neither sign shows and the second tab sits one tab width plus one
    // gap from the start.
    wide.push(3, 0);
    EXPECT_FALSE(internals(*wide.header).overflowLeft()->isVisible());
    EXPECT_FALSE(internals(*wide.header).overflowRight()->isVisible());
    EXPECT_EQ(wide.tabs()[1]->x(), HeaderBarView::kTabWidth + HeaderBarView::kTabGap);
}

// Hundreds of tabs: the signs are as wide as the counts they show, so that no digit is cut.
TEST(TabStrip, TheSignsOfHundredsOfTabsShowTheirWholeCounts) {
    Strip s;
    s.header->setGeometry(0, 0, 700, HeaderBarView::barHeight);
    for (const bool last : {true, false}) {
        // Three hundred tabs in 700 pixels. With the last tab active the hidden tabs lie to the
        // left; with the first active, to the right. Either way the sign has a three-digit count
        // to show.
        s.push(300, last ? 299 : 0);
        HoverButton* sign = last ? internals(*s.header).overflowLeft() : internals(*s.header).overflowRight();
        ASSERT_TRUE(sign->isVisible());
        ASSERT_GE(sign->title().size(), 4) << "a sign and three digits: " << sign->title().toStdString();
        // The sign's width must reach its size hint, so the longest count is not clipped.
        EXPECT_GE(sign->width(), sign->sizeHint().width()) << sign->title().toStdString();
        EXPECT_FALSE(sign->geometry().intersects(internals(*s.header).tabScrollView()->geometry()));
    }
}

TEST(TabStrip, UnchangedValuesDoNotRebuildButABellFlagDoes) {
    Strip s;
    // Pushing identical values keeps the same views. Changing one bell flag builds every view
    // anew, with the bell on tab 1 only.
    s.push(3, 1, {false, false, false});
    const QList<TabItemView*> first = s.tabs();
    ASSERT_EQ(first.size(), 3);
    s.push(3, 1, {false, false, false});
    EXPECT_EQ(s.tabs(), first);
    s.push(3, 1, {false, true, false});
    const QList<TabItemView*> second = s.tabs();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second[1]->hasBell());
    EXPECT_FALSE(second[0]->hasBell());
    // Tab i sits at x = 163·i, 160 wide and 24 high: tab 2 at 326.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(second[i]->geometry(), QRect(163 * i, 0, 160, 24));
}

// A shell that moved to another folder renames its tab where it stands: the other tabs, a hover
// and a marquee running on them are left as they are, and a rename starts from the new title.
TEST(TabStrip, NewTitlesAloneRenameTheStandingTabs) {
    Strip s;
    s.push(3, 1);
    const QList<TabItemView*> first = s.tabs();
    // The middle title holds an ESC character (0x1b), which the tab must show through
    // visibleEscapes rather than raw.
    const QStringList titles{QStringLiteral("tab 0"), QStringLiteral("projects") + QChar(0x1b),
                             QStringLiteral("tab 2")};
    QList<QColor> colors;
    // The colours are copied from the standing tabs, so the titles are the only values that
    // change.
    for (const TabItemView* t : first) colors << t->tabColor();
    s.header->updateTabs(3, 1, titles, colors, {});
    // Same count, same active tab and same colours keep the same views; only the title is
    // replaced.
    EXPECT_EQ(s.tabs(), first) << "no tab was built again";
    EXPECT_EQ(first[1]->title(), plaintext::visibleEscapes(titles[1])) << "drawn as text";
    EXPECT_NE(first[1]->title(), titles[1]);
    EXPECT_EQ(first[0]->title(), QStringLiteral("tab 0"));
    EXPECT_EQ(first[1]->accessibleName(), first[1]->title());

    // A double click inside tab 1 opens its rename field.
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(40, 12), first[1]->mapToGlobal(QPointF(40, 12)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(first[1], &press);
    ASSERT_NE(internals(*s.header).editField(), nullptr);
    // The field starts from the raw new title, not the escaped text drawn on the tab.
    EXPECT_EQ(internals(*s.header).editField()->text(), titles[1]);
    // Escape closes the field without reporting a rename.
    s.key(Qt::Key_Escape);

    // Anything else that changes builds the strip anew, as before.
    s.header->updateTabs(3, 2, titles, colors, {});
    // Moving the active tab from 1 to 2 builds new views.
    EXPECT_NE(s.tabs(), first);
}

TEST(TabStrip, MissingValuesFallBackAndCloseButtonsNeedTwoTabs) {
    Strip s;
    // With no titles or colours given, a tab shows "~" in the theme's icon colour. A lone tab has
    // no close button.
    s.header->updateTabs(1, 0, {}, {}, {});
    ASSERT_EQ(s.tabs().size(), 1);
    EXPECT_EQ(s.tabs()[0]->title(), QStringLiteral("~"));
    EXPECT_EQ(s.tabs()[0]->tabColor(), theme::color(UiRole::icon));
    EXPECT_EQ(s.tabs()[0]->closeButton(), nullptr);
    s.header->updateTabs(2, 0, {QStringLiteral("one")}, {}, {});
    // With two tabs, both get close buttons, and the missing second title again falls back to "~".
    for (TabItemView* t : s.tabs()) EXPECT_NE(t->closeButton(), nullptr);
    EXPECT_EQ(s.tabs()[1]->title(), QStringLiteral("~"));
    // The container is two slot steps wide (2·163) and one tab high.
    EXPECT_EQ(internals(*s.header).tabContainer()->size(), QSize(2 * 163, 24));
}

TEST(TabStrip, OnlyANewActiveTabFadesIn) {
    Strip s;
    // Going from two tabs to three, with the new tab 2 active, only tab 2 starts below full
    // opacity. Tab 0, which already stood, stays opaque.
    s.push(2, 0);
    s.push(3, 2);
    EXPECT_LT(chrome::widgetAlpha(s.tabs()[2]), 1.0);
    EXPECT_DOUBLE_EQ(chrome::widgetAlpha(s.tabs()[0]), 1.0);
    finishAnimations(s.header);
    EXPECT_DOUBLE_EQ(chrome::widgetAlpha(s.tabs()[2]), 1.0);
    // Selecting a tab that already stands brings no fade.
    s.push(3, 0); // selecting another existing tab
    EXPECT_DOUBLE_EQ(chrome::widgetAlpha(s.tabs()[0]), 1.0);
}

TEST(TabStrip, ClickSelectsAndCloseButtonCloses) {
    Strip s;
    s.push(3, 0);
    // A click at (40, 12) inside tab 2 reports index 2.
    click(s.tabs()[2], {40, 12});
    EXPECT_EQ(s.clicked, QList<int>{2});
    TabCloseButton* close = s.tabs()[1]->closeButton();
    // A press and release over the close button is not the tab's click.
    click(s.tabs()[1], QPointF(close->geometry().center()));
    EXPECT_EQ(s.clicked, QList<int>{2});
    click(close);
    // The close button reports tab 1's close and adds no click.
    EXPECT_EQ(s.closed, QList<int>{1});
    EXPECT_EQ(s.clicked, QList<int>{2});
}

TEST(TabSlots, SlotArithmetic) {
    struct Case {
        double origin, dx;
        int count;
        double x;
        int slot;
    };
    // The slot step is 163. Each case gives a drag origin, an offset and a tab count, with the
    // clamped x and the slot expected.
    const double p = 163;
    for (const Case& c :
         {Case{0, 82, 4, 82, 0}, Case{0, 83, 4, 83, 1}, Case{0, 5000, 4, 489, 3}, Case{0, -50, 4, 0, 0},
          Case{326, -80, 4, 246, 2}, Case{326, -81, 4, 245, 1}, Case{163, 0, 1, 0, 0}}) {
        // x is held between 0 and 163·(count−1). For example, 0 + 5000 with four tabs clamps to
        // 489 = 3·163, and 0 − 50 clamps to 0. With one tab the only place is 0.
        const double x = tabslots::clampedX(c.origin, c.dx, p, c.count);
        EXPECT_DOUBLE_EQ(x, c.x) << c.origin << "+" << c.dx;
        // The slot changes between x = 82 and 83 (slot 0 to 1), and between 245 and 246 (slot 1 to
        // 2): boundaries one step of 163 apart.
        EXPECT_EQ(tabslots::slotFor(x, 160, p, c.count), c.slot) << c.origin << "+" << c.dx;
    }
    // Moving the entry at position 0 to position 2 shifts the entries between them left: {0,1,2,3}
    // becomes {1,2,0,3}.
    EXPECT_EQ(tabslots::moved({0, 1, 2, 3}, 0, 2, 0), (QList<int>{1, 2, 0, 3}));
    EXPECT_EQ(tabslots::moved({1, 2, 0, 3}, 2, 3, 0), (QList<int>{1, 2, 3, 0}));
}

TEST(TabStrip, DraggingReordersWithSlidingNeighbours) {
    Strip s;
    s.push(4, 0);
    TabItemView* first = s.tabs()[0];
    TabItemView* second = s.tabs()[1];
    // The press starts a drag only once the pointer has moved more than 5 pixels.
    const QPointF at(40, 12);
    const QPointF global = first->mapToGlobal(at);
    // A 5-pixel move does not start a drag, but 82 does. The tab then follows the pointer to x =
    // 82, still slot 0, matching the slot arithmetic.
    press(first, at);
    mouse(first, QEvent::MouseMove, at + QPointF(5, 0), Qt::LeftButton, global + QPointF(5, 0));
    EXPECT_FALSE(internals(*s.header).isDraggingTab());
    mouse(first, QEvent::MouseMove, at + QPointF(82, 0), Qt::LeftButton, global + QPointF(82, 0));
    EXPECT_TRUE(internals(*s.header).isDraggingTab());
    EXPECT_EQ(first->x(), 82);
    EXPECT_EQ(internals(*s.header).dragCurrentSlot(), 0);
    // At 83 the tab enters slot 1, the order becomes {1,0,2,3}, and the second tab slides into the
    // freed slot 0.
    mouse(first, QEvent::MouseMove, at + QPointF(83, 0), Qt::LeftButton, global + QPointF(83, 0));
    EXPECT_EQ(internals(*s.header).dragCurrentSlot(), 1);
    EXPECT_EQ(internals(*s.header).dragSlotOrder(), (QList<int>{1, 0, 2, 3}));
    finishAnimations(second);
    EXPECT_EQ(second->x(), 0); // slid into the freed slot

    // Updates pushed during the drag are dropped.
    s.push(5, 4);
    EXPECT_EQ(s.tabs().size(), 4);

    // A move of 9000 pixels is clamped to the last slot, at 163·3 = 489. Releasing there reports a
    // single reorder from 0 to 3.
    mouse(first, QEvent::MouseMove, at + QPointF(9000, 0), Qt::LeftButton, global + QPointF(9000, 0));
    EXPECT_EQ(first->x(), 163 * 3);
    release(first, at + QPointF(9000, 0));
    EXPECT_EQ(s.reorders, (QList<std::pair<int, int>>{{0, 3}}));
    finishAnimations(s.header);
    // The settled drag rebuilds the strip from the cache.
    EXPECT_FALSE(s.tabs().contains(first));
    EXPECT_EQ(s.tabs().size(), 4);
    EXPECT_TRUE(s.clicked.isEmpty());
}

TEST(TabStrip, DropBackInItsOwnSlotReportsNothing) {
    Strip s;
    s.push(3, 0);
    // Both moves keep tab 1 within its own slot's range, so ending the drag reports nothing and
    // the tab rests at 163.
    s.header->handleDragMoved(1, 40);
    s.header->handleDragMoved(1, -40);
    s.header->handleDragEnded(1);
    finishAnimations(s.header);
    EXPECT_TRUE(s.reorders.isEmpty());
    EXPECT_EQ(s.tabs()[1]->x(), 163);
    // A drag for a tab that is not there changes nothing.
    s.header->handleDragMoved(7, 100);
    EXPECT_FALSE(internals(*s.header).isDraggingTab());
    s.header->handleDragEnded(7);
    EXPECT_TRUE(s.reorders.isEmpty());
}

TEST(TabStrip, RenameCommitsOnReturnClearsOnBlankAndEscapeLeavesIt) {
    Strip s;
    s.push(3, 0);
    struct Case {
        const char* typed;
        int key;
        std::optional<QString> reported; // nullopt inside: the index with no name
        bool reports;
    };
    // Return commits the trimmed text ("  build  " becomes "build"). Return on whitespace alone
    // reports nullopt, clearing the name. Escape reports nothing at all.
    for (const Case& c : {Case{"  build  ", Qt::Key_Return, QStringLiteral("build"), true},
                          Case{" \t ", Qt::Key_Return, std::nullopt, true},
                          Case{"ignored", Qt::Key_Escape, std::nullopt, false}}) {
        s.renames.clear();
        s.header->startEditingTab(2, QStringLiteral("tab 2"));
        ASSERT_NE(internals(*s.header).editField(), nullptr);
        EXPECT_EQ(internals(*s.header).editField()->text(), QStringLiteral("tab 2"));
        // The field lies 2 pixels inside tab 2 at each side: x = 326 + 2 and width 160 − 4 = 156,
        // at the full height of 24.
        EXPECT_EQ(internals(*s.header).editField()->geometry(), QRect(163 * 2 + 2, 0, 156, 24));
        internals(*s.header).editField()->setText(QString::fromUtf8(c.typed));
        s.key(c.key);
        // After any of the three keys the field is gone and no tab is being edited.
        EXPECT_EQ(internals(*s.header).editField(), nullptr);
        EXPECT_FALSE(internals(*s.header).editingTabIndex().has_value());
        if (c.reports) {
            ASSERT_EQ(s.renames.size(), 1);
            EXPECT_EQ(s.renames[0].first, 2);
            EXPECT_EQ(s.renames[0].second, c.reported);
        } else {
            EXPECT_TRUE(s.renames.isEmpty());
        }
    }
}

TEST(TabStrip, UpdatesDuringARenameWaitForItsEnd) {
    Strip s;
    s.push(3, 0);
    s.header->startEditingTab(1, QStringLiteral("tab 1"));
    const QList<TabItemView*> before = s.tabs();
    // The four-tab push arrives while the field is open and is dropped, not held for later.
    s.push(4, 3); // dropped while the field is open
    EXPECT_EQ(s.tabs(), before);
    // Ending the rename builds the strip from the values cached before it began: three tabs with
    // tab 0 active.
    s.key(Qt::Key_Escape);
    // Rebuilt from the values cached before the rename began.
    EXPECT_EQ(s.tabs().size(), 3);
    EXPECT_NE(s.tabs(), before);
    EXPECT_TRUE(s.tabs()[0]->isActive());
}

TEST(TabStrip, RenamingAMissingTabDoesNotFreezeTheStrip) {
    Strip s;
    s.push(2, 0);
    // Index 5 is past the two tabs, so no field opens and nothing is held back; the next push
    // applies and gives three tabs.
    s.header->startEditingTab(5, QStringLiteral("nowhere"));
    EXPECT_FALSE(internals(*s.header).editingTabIndex().has_value());
    EXPECT_EQ(internals(*s.header).editField(), nullptr);
    s.push(3, 2);
    EXPECT_EQ(s.tabs().size(), 3);
}

TEST(TabStrip, DoubleClickOpensTheRenameField) {
    Strip s;
    s.push(2, 0);
    mouse(s.tabs()[1], QEvent::MouseButtonDblClick, {40, 12});
    ASSERT_NE(internals(*s.header).editField(), nullptr);
    EXPECT_EQ(internals(*s.header).editingTabIndex(), 1);
    // Finishing without any edit still reports a rename, carrying the unchanged title.
    s.header->finishEditingTab();
    ASSERT_EQ(s.renames.size(), 1);
    EXPECT_EQ(s.renames[0].second, QStringLiteral("tab 1"));
}

TEST(TabStrip, HoverShowsCloseAndScrollsALongTitle) {
    Strip s;
    // Tab 1's title is too long to fit and carries the bell flag; tab 0's title fits.
    s.header->updateTabs(
        2, 0, {QStringLiteral("short"), QStringLiteral("a very long title that cannot fit in one tab")},
        {Qt::cyan, Qt::magenta}, {false, true});
    TabItemView* longTab = s.tabs()[1];
    TabItemView* shortTab = s.tabs()[0];
    enter(shortTab);
    // A title that fits does not scroll on hover.
    EXPECT_FALSE(shortTab->isMarqueeRunning());
    enter(longTab);
    finishAnimations(longTab->closeButton());
    // Hover on the long tab fades its close button in fully, starts the marquee and draws the
    // title in the text colour.
    EXPECT_DOUBLE_EQ(longTab->closeButton()->alpha(), 1.0);
    EXPECT_TRUE(longTab->isMarqueeRunning());
    EXPECT_EQ(longTab->titleColor(), theme::color(UiRole::text));
    EXPECT_LT(longTab->bellDotOpacity(), 1.01);
    leave(longTab);
    // Leaving stops the marquee, puts its offset back to 0 and returns the title to the secondary
    // text colour.
    EXPECT_FALSE(longTab->isMarqueeRunning());
    EXPECT_DOUBLE_EQ(longTab->marqueeOffset(), 0.0);
    EXPECT_EQ(longTab->titleColor(), theme::color(UiRole::secondaryText));
    // The clip leaves room for the bell dot and the close button.
    EXPECT_EQ(longTab->titleClipRect(), QRectF(17, 1, 160 - 17 - 26, 22));
}

// A tab's close button rests faded until the pointer comes, and must still be seen at rest: its
// glyph, with its fill, at the resting opacity on the header bar reaches 3 : 1 in every theme.
TEST(TabStrip, ACloseButtonAtRestIsStillSeen) {
    // Scales only the colour's alpha, as resting at kCloseRestAlpha does.
    const auto faded = [](ColorRGBA c, double alpha) {
        c.a *= alpha;
        return c;
    };
    for (UiTheme theme : {UiTheme::dark, UiTheme::light, UiTheme::oled}) {
        SCOPED_TRACE(std::string(uiThemeName(theme)));
        const UiPalette& p = uiPalette(theme);
        // Builds the drawn colours in layers: the bar over the window, the faded fill over that
        // bar, then the faded glyph over the fill. The glyph is measured against its own fill.
        const ColorRGBA bar = contrast::over(p[UiRole::bar], p[UiRole::window]);
        const ColorRGBA fill = contrast::over(faded(p[UiRole::sheet], TabItemView::kCloseRestAlpha), bar);
        const ColorRGBA glyph = contrast::over(faded(p[UiRole::icon], TabItemView::kCloseRestAlpha), fill);
        // kGraphic is the contrast floor for graphics that this check applies.
        EXPECT_GE(contrast::ratio(glyph, fill), contrast::kGraphic);
    }
}

// In the smallest window (320 wide, the version's room at the right) a tab shows whichever kind of
// tab is in front: the buttons at the left of the row give way, and nothing lies over another.
TEST(TabStripNarrow, TheSmallestWindowShowsATabAndNoSignLiesOnAButton) {
    // Each of the four cases (terminal or editor, one or three tabs) is laid out while hidden,
    // with 48 pixels of trailing room, then set to 320 wide and shown.
    for (const bool editor : {false, true}) {
        for (const int tabs : {1, 3}) {
            SCOPED_TRACE(std::string(editor ? "editor" : "terminal") + ", tabs " + std::to_string(tabs));
            // Laid out while the window is hidden, as at a start, and shown after.
            Strip s;
            s.window->hide();
            s.header->setTrailingRoom(48);
            s.header->setFileButtonsVisible(editor);
            s.push(tabs, tabs - 1);
            s.header->setGeometry(0, 0, 320, HeaderBarView::barHeight);
            s.window->show();
            HorizontalScrollArea* view = internals(*s.header).tabScrollView();
            QList<int> shown;
            const QRect seen(QPoint(view->scrollX(), 0), view->viewport()->size());
            for (TabItemView* tab : s.tabs())
                if (tab->geometry().intersects(seen)) shown << tab->tabIndex();
            // Exactly one tab is on show, and it is the active, last one.
            EXPECT_EQ(shown, QList<int>{tabs - 1}) << "the active tab is the one on show";
            // The parts that may overlap are the scroll view, the two signs and whichever tool
            // buttons are visible.
            QList<QWidget*> parts{view, internals(*s.header).overflowLeft(),
                                  internals(*s.header).overflowRight()};
            for (QWidget* b : internals(*s.header).toolButtons())
                if (b->isVisible()) parts << b;
            // Each pair is checked once, and only when both parts are visible, so hidden parts may
            // keep any geometry.
            for (int i = 0; i < parts.size(); ++i)
                for (int j = i + 1; j < parts.size(); ++j)
                    if (parts[i]->isVisible() && parts[j]->isVisible()) {
                        EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                            << parts[i]->metaObject()->className() << " lies on "
                            << parts[j]->metaObject()->className() << " (" << i << ", " << j << ")";
                    }
        }
    }
    // Given room again, every button comes back.
    Strip wide;
    // The header starts at 320 wide and is then widened to 1200. Every tool button hidden for lack
    // of room must come back, six in all.
    wide.header->setGeometry(0, 0, 320, HeaderBarView::barHeight);
    wide.push(2, 0);
    wide.header->setGeometry(0, 0, 1200, HeaderBarView::barHeight);
    int buttons = 0;
    for (QWidget* b : internals(*wide.header).toolButtons()) buttons += b->isVisible() ? 1 : 0;
    EXPECT_EQ(buttons, 6) << "the splits, git, the picker, SSH and the microphone";
}
