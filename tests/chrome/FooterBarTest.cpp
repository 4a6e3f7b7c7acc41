#include "ChromeTestSupport.h"
#include "chrome/BadgeButton.h"
#include "chrome/ChromeController.h"
#include "chrome/FooterBarView.h"
#include "chrome/GearButton.h"
#include "chrome/HorizontalScrollArea.h"
#include "chrome/KeyPrefixLabel.h"
#include "chrome/QuitButton.h"
#include "chrome/ShellButton.h"
#include "chrome/SymbolHoverButton.h"
#include "chrome/UsageBadge.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/FooterBarViewTestAccess.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace chrometest;

namespace {

// Run by hand, outside CTest, the tests still keep away from the user's own settings.
const bool kPrivateSettings = [] {
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")) {
        static QTemporaryDir dir;
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    }
    return true;
}();

// Stands in for the usage monitor's badge: a fixed size and a click.
class FakeBadge : public UsageBadge {
public:
    QSize sizeHint() const override { return QSize(64, 20); }

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (onClick) onClick();
    }
};

// A window that records the presses that reach it.
class Window : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        ++presses;
        e->accept();
    }
};

struct FooterFixture {
    std::unique_ptr<Window> window = std::make_unique<Window>();
    FooterBarView* footer;
    explicit FooterFixture(int width) {
        footer = new FooterBarView(window.get());
        window->resize(width, 300);
        footer->setGeometry(0, 300 - FooterBarView::barHeight, width, FooterBarView::barHeight);
        window->show();
    }
};

} // namespace

// Too narrow for all its items, the bar gives way by priority: the least needed go whole, one after
// the other, until the rest fit side by side without scrolling; settings and quit always stay. Only
// a bar narrower than any window scrolls its groups, keeping quit in view.
TEST(FooterBar, ANarrowBarGivesWayByPriorityAndKeepsSettingsAndQuit) {
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "terminal");
        FooterFixture f(1400);
        FooterBarView& bar = *f.footer;
        bar.setUsageBadge(new FakeBadge);
        bar.setUsageBadgeShown(true);
        bar.setEditorMode(editor);
        const auto resize = [&](int width) {
            f.window->resize(width, 300);
            bar.setGeometry(0, 300 - FooterBarView::barHeight, width, FooterBarView::barHeight);
        };
        int wanted = 0;
        for (const FooterBarView::GivingWay& item : bar.givingWayOrder()) {
            if (!bar.wantsItem(item.item)) continue;
            ++wanted;
            EXPECT_TRUE(item.item->isVisibleTo(&bar)) << "all fit in a wide bar";
        }
        EXPECT_GE(wanted, 7);

        for (const int width : {900, 600, 450, 320}) {
            SCOPED_TRACE(width);
            resize(width);
            EXPECT_TRUE(bar.gearButton()->isVisibleTo(&bar));
            EXPECT_TRUE(internals(bar).quitButton()->isVisibleTo(&bar));
            EXPECT_LE(internals(bar).leftContent()->width(), internals(bar).leftScroll()->width());
            EXPECT_LE(internals(bar).rightContent()->width(), internals(bar).rightScroll()->width());
            EXPECT_EQ(internals(bar).rightScroll()->scrollX(), 0) << "nothing hides at the left";
            bool kept = false;
            int gone = 0;
            for (const FooterBarView::GivingWay& item : bar.givingWayOrder()) {
                if (!bar.wantsItem(item.item)) continue;
                if (item.item->isVisibleTo(&bar)) {
                    kept = true;
                } else {
                    ++gone;
                    EXPECT_FALSE(kept) << "an item went while one less needed stayed";
                }
            }
            if (width == 320) {
                EXPECT_GT(gone, 0);
            }
        }
        // Given room again, every item comes back.
        resize(1400);
        for (const FooterBarView::GivingWay& item : bar.givingWayOrder()) {
            if (bar.wantsItem(item.item)) {
                EXPECT_TRUE(item.item->isVisibleTo(&bar));
            }
        }

        // Narrower than any window: all that can go has gone, and the quit end stays in view.
        resize(90);
        for (const FooterBarView::GivingWay& item : bar.givingWayOrder())
            EXPECT_FALSE(item.item->isVisibleTo(&bar));
        const int contentWidth = internals(bar).rightContent()->width();
        const int shownWidth = internals(bar).rightScroll()->width();
        if (contentWidth > shownWidth) {
            EXPECT_EQ(internals(bar).rightScroll()->scrollX(), contentWidth - shownWidth);
        }
        const QRect quit = internals(bar).quitButton()->frame();
        EXPECT_EQ(quit.right() + 1 + 16, contentWidth);
        EXPECT_EQ(quit.y(), 8); // 2 pixels above the middle of the 44-pixel bar
        EXPECT_EQ(bar.gearButton()->frame(), quit.translated(-28, 0));
    }
}

TEST(FooterBar, ShellButtonsStartAt20WithoutTheUsageBadge) {
    FooterFixture f(1200);
    FooterBarView& bar = *f.footer;
    const QList<ShellButton*>& shells = internals(bar).shellButtons();
    // The shared modifiers 6 in, then the buttons side by side, 4 apart, each as wide as its title
    // needs.
    EXPECT_EQ(internals(bar).shellPrefix()->x(), 26);
    int x = 26 + internals(bar).shellPrefix()->width();
    for (int i = 0; i < 3; ++i) {
        const int w = std::max(44, shells[i]->sizeHint().width());
        EXPECT_EQ(shells[i]->geometry(), QRect(x, 8, w, 24)) << i;
        x += w + 4;
    }
    EXPECT_EQ(internals(bar).leftContent()->width(), x + 20);

    // A badge comes first, 12 pixels before the shells, while its owner shows it.
    auto* badge = new FakeBadge;
    int badgeClicks = 0;
    bar.onUsageBadgeClick = [&] { ++badgeClicks; };
    bar.setUsageBadge(badge);
    EXPECT_TRUE(badge->isHidden());
    bar.setUsageBadgeShown(true);
    EXPECT_EQ(badge->geometry(), QRect(20, 10, 64, 20));
    EXPECT_EQ(internals(bar).shellPrefix()->x(), 20 + 64 + 12 + 6);
    click(badge);
    EXPECT_EQ(badgeClicks, 1);
}

TEST(FooterBar, RunningShellMarksItsButton) {
    FooterFixture f(1200);
    FooterBarView& bar = *f.footer;
    bar.update(QStringLiteral("/bin/bash"));
    EXPECT_FALSE(internals(bar).shellButtons()[0]->isActiveShell());
    EXPECT_TRUE(internals(bar).shellButtons()[1]->isActiveShell());
    bar.update(QStringLiteral("/usr/bin/fish"));
    for (ShellButton* b : internals(bar).shellButtons()) EXPECT_FALSE(b->isActiveShell());

    int chosen = -1;
    bar.onSwitchShell = [&](int i) { chosen = i; };
    click(internals(bar).shellButtons()[2]);
    EXPECT_EQ(chosen, 2);
}

TEST(FooterBar, EditorModeSwapsTheButtons) {
    FooterFixture f(1400);
    FooterBarView& bar = *f.footer;
    bar.setEditorMode(true);
    for (ShellButton* b : internals(bar).shellButtons()) EXPECT_TRUE(b->isHidden());
    for (ShellButton* b : internals(bar).editorModeButtons()) EXPECT_FALSE(b->isHidden());
    const QList<BadgeButton*>& badges = internals(bar).tabShortcutBadges();
    const bool hiddenInEditor[] = {true, false, false, true, true, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(badges[i]->isHidden(), hiddenInEditor[i]) << i;
    EXPECT_FALSE(internals(bar).formatButton()->isHidden());
    // The format button sits between print and gear.
    EXPECT_EQ(internals(bar).formatButton()->frame().x(), internals(bar).printerButton()->frame().x() + 32);
    EXPECT_EQ(bar.gearButton()->frame().x(), internals(bar).formatButton()->frame().x() + 28);
    // Side by side from 20, 4 apart, at least 54 wide, and the shells' modifiers gone with them.
    EXPECT_TRUE(internals(bar).shellPrefix()->isHidden());
    int x = 20;
    for (int i = 0; i < 3; ++i) {
        const int w = std::max(54, internals(bar).editorModeButtons()[i]->sizeHint().width());
        EXPECT_EQ(internals(bar).editorModeButtons()[i]->geometry(), QRect(x, 8, w, 24)) << i;
        x += w + 4;
    }

    EditorInputMode reported = EditorInputMode::normal;
    bar.onEditorModeChange = [&](EditorInputMode m) { reported = m; };
    click(internals(bar).editorModeButtons()[2]);
    EXPECT_EQ(reported, EditorInputMode::vim);
    EXPECT_TRUE(internals(bar).editorModeButtons()[2]->isActiveShell());
    EXPECT_FALSE(internals(bar).editorModeButtons()[0]->isActiveShell());

    bar.setEditorMode(false);
    for (BadgeButton* b : badges) EXPECT_FALSE(b->isHidden());
    EXPECT_TRUE(internals(bar).formatButton()->isHidden());
}

TEST(FooterBar, BadgesAndToolsRunTheirCallbacks) {
    FooterFixture f(1400);
    FooterBarView& bar = *f.footer;
    QStringList ran;
    bar.onToggleWindow = [&] { ran << "toggle"; };
    bar.onSwitchSplitPane = [&] { ran << "pane"; };
    bar.onNewTab = [&] { ran << "new"; };
    bar.onNewEditorTab = [&] { ran << "editor"; };
    bar.onCloseTab = [&] { ran << "close"; };
    bar.onSplitV = [&] { ran << "splitV"; };
    bar.onSplitH = [&] { ran << "splitH"; };
    bar.onPrint = [&] { ran << "print"; };
    bar.onSettings = [&] { ran << "settings"; };
    click(internals(bar).toggleBadge());
    for (BadgeButton* b : internals(bar).tabShortcutBadges()) click(b);
    click(internals(bar).printerButton());
    click(bar.gearButton());
    EXPECT_EQ(ran, (QStringList{"toggle", "pane", "new", "editor", "close", "splitV", "splitH", "print",
                                "settings"}));

    // Quit goes to the controller, when there is one.
    click(internals(bar).quitButton());
    struct Controller : ChromeController {
        int quits = 0;
        bool isWindowDetached() const override { return false; }
        void handleQuitRequest() override { ++quits; }
    } controller;
    ChromeController::install(&controller);
    click(internals(bar).quitButton());
    EXPECT_EQ(controller.quits, 1);
    ChromeController::install(nullptr);
}

TEST(FooterBar, EdgePressesPassThroughToTheWindow) {
    FooterFixture f(800);
    FooterBarView& bar = *f.footer;
    const int top = 300 - 44;
    struct Case {
        QPoint inBar;
        bool passes;
        Qt::CursorShape cursor;
    };
    for (const Case& c : {Case{{795, 22}, true, Qt::SizeHorCursor}, Case{{4, 22}, true, Qt::SizeHorCursor},
                          Case{{400, 40}, true, Qt::SizeVerCursor}, Case{{5, 40}, true, Qt::SizeBDiagCursor},
                          Case{{795, 40}, true, Qt::SizeFDiagCursor}, Case{{785, 30}, true, Qt::ArrowCursor},
                          Case{{400, 22}, false, Qt::ArrowCursor}, Case{{15, 22}, false, Qt::ArrowCursor}}) {
        EXPECT_EQ(bar.passesThrough(c.inBar), c.passes) << c.inBar.x() << "," << c.inBar.y();
        QWidget* target = f.window->childAt(c.inBar + QPoint(0, top));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->cursor().shape(), c.cursor) << c.inBar.x() << "," << c.inBar.y();
        const int before = f.window->presses;
        const QPoint local = target->mapFrom(f.window.get(), c.inBar + QPoint(0, top));
        press(target, local);
        EXPECT_EQ(f.window->presses - before, c.passes ? 1 : 0) << c.inBar.x() << "," << c.inBar.y();
    }
}

// The key caps, the shell buttons and their tooltips show the chords of the bindings table: the
// ones that work on this desktop, not the Super chords.
TEST(FooterBar, KeyCapsAndShellButtonsShowTheChordsThatWork) {
    FooterFixture f(1400);
    FooterBarView& bar = *f.footer;
    const struct {
        const char* keys;
        const char* label;
        const char* tooltip;
        const char* command; // what a screen reader calls it
    } caps[] = {
        {"Ctrl+", "Tab", "Ctrl+Tab", "Switch Pane"},
        {"", "T", "Ctrl+Shift+T", "New Tab"},
        {"", "E", "Ctrl+Shift+E", "New Editor Tab"},
        {"", "W", "Ctrl+Shift+W", "Close Tab"},
        {"", "D", "Ctrl+Shift+D", "Split Vertical"},
        {"Alt+", "D", "Ctrl+Shift+Alt+D", "Split Horizontal"},
    };
    // The commands' shared modifiers are written once, just before the first cap that has them.
    EXPECT_EQ(internals(bar).capsPrefix()->text(), QStringLiteral("Ctrl+Shift+"));
    const QList<BadgeButton*>& badges = internals(bar).tabShortcutBadges();
    ASSERT_EQ(badges.size(), 6);
    EXPECT_GT(internals(bar).capsPrefix()->x(), badges[0]->geometry().right());
    EXPECT_LT(internals(bar).capsPrefix()->geometry().right(), badges[1]->x());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(badges[i]->keys(), QString::fromUtf8(caps[i].keys)) << i;
        EXPECT_EQ(badges[i]->label(), QString::fromUtf8(caps[i].label)) << i;
        EXPECT_EQ(badges[i]->toolTip(), QString::fromUtf8(caps[i].tooltip)) << i;
        EXPECT_EQ(badges[i]->accessibleName(), QString::fromUtf8(caps[i].command)) << i;
        EXPECT_EQ(badges[i]->accessibleDescription(), QString::fromUtf8(caps[i].tooltip)) << i;
    }
    // The hot key's cap names the key the desktop grab answers, not "^<".
    EXPECT_EQ(internals(bar).toggleBadge()->keys(), QStringLiteral("Ctrl+"));
    EXPECT_EQ(internals(bar).toggleBadge()->label(), QStringLiteral("`"));
    EXPECT_EQ(internals(bar).toggleBadge()->toolTip(), QStringLiteral("Ctrl+`"));
    // Likewise the shells' modifiers: the buttons show "1 zsh" after one "Ctrl+Alt+".
    EXPECT_EQ(internals(bar).shellPrefix()->text(), QStringLiteral("Ctrl+Alt+"));
    EXPECT_LT(internals(bar).shellPrefix()->geometry().right(), internals(bar).shellButtons()[0]->x());
    const char* shells[][2] = {
        {"Ctrl+Alt+1 zsh", "Ctrl+Alt+1"}, {"Ctrl+Alt+2 bash", "Ctrl+Alt+2"}, {"Ctrl+Alt+3 sh", "Ctrl+Alt+3"}};
    for (int i = 0; i < 3; ++i) {
        ShellButton* shell = internals(bar).shellButtons()[i];
        EXPECT_EQ(shell->accessibleName(), QString::fromUtf8(shells[i][0])) << i;
        EXPECT_EQ(shell->toolTip(), QString::fromUtf8(shells[i][1])) << i;
        // The longer titles still fit their buttons, even grown by the hover.
        EXPECT_GE(shell->width(), chrome::runsSize(shell->shownTitle()).width() * ShellButton::kHoverScale)
            << i;
    }
    EXPECT_EQ(internals(bar).formatButton()->toolTip(),
              qs(Loc::tooltipFormatDoc()) + QStringLiteral(" (Shift+Alt+F)"));
}
