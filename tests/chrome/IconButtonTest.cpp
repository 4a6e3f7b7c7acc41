/*
 * Tests the drawn icon buttons: ShellButton's press, active and hover looks and its styled title,
 * SplitIconButton's active and hover colours and pane path, GearButton's hover turn and gear
 * shape, and QuitButton's stem-drop animation. Each test builds one button alone, sizes and shows
 * it, drives enter, leave and press through the shared helpers, and reads the values the
 * animations are heading to.
 */
#include "ChromeTestSupport.h"
#include "chrome/GearButton.h"
#include "chrome/QuitButton.h"
#include "chrome/ShellButton.h"
#include "chrome/SplitIconButton.h"

#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace chrometest;

TEST(ShellButton, ReleaseOutsideDoesNotClickAndHoverLookOutlastsDeactivation) {
    const theme::Ink accent = UiRole::green;
    ShellButton b(QStringLiteral("⌘ 2 bash"), accent);
    b.setGeometry(0, 0, 70, 24);
    b.show();
    int clicks = 0;
    b.onClick = [&] { ++clicks; };

    // Pressing targets the accent faded to 0.18; releasing outside clears it without a click.
    press(&b, {30, 12});
    EXPECT_EQ(b.backgroundTarget(), accent.faded(0.18).color());
    release(&b, {100, 12});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b.backgroundTarget(), chrome::clear());

    // Active, then deactivated under the pointer: the hover look stays until the pointer leaves.
    b.setActive(true);
    EXPECT_EQ(b.titleLook(), ShellButton::TitleLook::active);
    // Active and not hovered, the target is the accent faded to 0.12.
    EXPECT_EQ(b.backgroundTarget(), accent.faded(0.12).color());
    enter(&b);
    // Deactivated under the pointer, the shell is no longer active but keeps the active title look
    // until the leave.
    b.setActive(false);
    EXPECT_FALSE(b.isActiveShell());
    EXPECT_EQ(b.titleLook(), ShellButton::TitleLook::active);
    leave(&b);
    EXPECT_EQ(b.titleLook(), ShellButton::TitleLook::inactive);
    EXPECT_EQ(b.backgroundTarget(), chrome::clear());

    enter(&b);
    // Entering again shows the hovered look, and a click inside counts once.
    EXPECT_EQ(b.titleLook(), ShellButton::TitleLook::hovered);
    click(&b);
    EXPECT_EQ(clicks, 1);
}

TEST(ShellButton, CommandGlyphIsLargerAndLowered) {
    // The leading command glyph gets its own run at 13 shifted by -1.5, and the rest stays
    // monospaced at 9.
    const TextRuns runs = ShellButton::styledTitle(QStringLiteral("⌘ 1 zsh"), UiRole::text, QFont::Normal);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, QStringLiteral("⌘"));
    EXPECT_EQ(runs[0].font, chrome::systemFont(13));
    EXPECT_DOUBLE_EQ(runs[0].baselineShift, -1.5);
    EXPECT_EQ(runs[1].text, QStringLiteral(" 1 zsh"));
    EXPECT_EQ(runs[1].font, chrome::monoFont(9));
}

TEST(SplitIconButton, ActiveStateAndHoverColours) {
    SplitIconButton b(true);
    b.setGeometry(0, 0, 20, 20);
    b.show();
    EXPECT_EQ(b.accessibleName(), QStringLiteral("Split Vertical"));
    EXPECT_EQ(SplitIconButton(false).accessibleName(), QStringLiteral("Split Horizontal"));

    // Setting the value it already has does nothing, not even an animation.
    b.setActive(false);
    EXPECT_FALSE(b.iconAnimating());
    b.setActive(true);
    EXPECT_TRUE(b.iconAnimating());
    EXPECT_EQ(b.iconColorTarget(), SplitIconButton::activeIconColor());
    EXPECT_EQ(b.backgroundTarget(), b.hoverBgColor());
    finishAnimations(&b);
    // Setting active again after the animations finish starts nothing.
    b.setActive(true);
    EXPECT_FALSE(b.iconAnimating());

    // Hovered and active shows the hovered teal; leaving returns to the active teal, not white.
    enter(&b);
    EXPECT_EQ(b.iconColorTarget(), SplitIconButton::hoveredIconColor());
    EXPECT_DOUBLE_EQ(b.iconScaleTarget(), 1.15);
    leave(&b);
    finishAnimations(&b);
    EXPECT_EQ(b.iconColor(), SplitIconButton::activeIconColor());
    EXPECT_DOUBLE_EQ(b.iconScaleTarget(), 1.0);
}

TEST(SplitIconButton, IconIsTwoFramedPanes) {
    // The odd-even fill makes the inner pane rectangles holes in the frame; the probes run along y
    // 10 across frame, pane and divider.
    const QPainterPath v = SplitIconButton::buildIconPath(true);
    EXPECT_EQ(v.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(v.contains(QPointF(2.8, 10)));  // left frame
    EXPECT_FALSE(v.contains(QPointF(5.4, 10))); // inside the left pane
    EXPECT_TRUE(v.contains(QPointF(9.8, 10)));  // divider
    const QPainterPath h = SplitIconButton::buildIconPath(false);
    // The horizontal icon is probed from the bottom of an 18 high box: the divider is 8.8 up and
    // the lower pane 5 up.
    EXPECT_TRUE(h.contains(QPointF(9, 18 - 8.8))); // divider, measured from the bottom
    EXPECT_FALSE(h.contains(QPointF(9, 18 - 5)));  // inside the lower pane
}

TEST(GearButton, HoverTurnsAnEighthAndGoesAmber) {
    GearButton b;
    b.setGeometry(0, 0, 24, 24);
    b.show();
    enter(&b);
    // 45 degrees is the eighth turn of the name.
    EXPECT_DOUBLE_EQ(b.rotationTarget(), 45.0);
    EXPECT_EQ(b.gearColorTarget(), GearButton::hoverGearColor());
    leave(&b);
    EXPECT_DOUBLE_EQ(b.rotationTarget(), 0.0);
    EXPECT_EQ(b.gearColorTarget(), GearButton::normalGearColor());

    const QPainterPath gear = GearButton::buildGearPath();
    // Centred at 12, 12: a tooth reaches 7.5 up, the centre is the hole and radius 5 lies on the
    // ring.
    EXPECT_TRUE(gear.contains(QPointF(12, 12 - 7.5))); // a tooth straight up
    EXPECT_FALSE(gear.contains(QPointF(12, 12)));      // the hole
    EXPECT_TRUE(gear.contains(QPointF(12 + 5, 12)));   // the ring
}

TEST(QuitButton, HoverReddensAndDropsTheStemBeforeItSettles) {
    QuitButton b;
    b.setGeometry(0, 0, 24, 24);
    b.show();
    enter(&b);
    EXPECT_EQ(b.strokeColorTarget(), QuitButton::hoverStrokeColor());
    auto* group = b.findChild<QSequentialAnimationGroup*>();
    ASSERT_NE(group, nullptr);
    // The whole drop lasts kDropMs; the keyframes at 30% and 65% are converted to milliseconds
    // with + 0.5 so they round to the nearest one.
    EXPECT_EQ(group->totalDuration(), QuitButton::kDropMs);
    // At the key times the stem is 2.5 down, then 2 up, then home.
    group->setCurrentTime(static_cast<int>(0.3 * QuitButton::kDropMs + 0.5));
    EXPECT_NEAR(b.stemOffset(), 2.5, 0.05);
    group->setCurrentTime(static_cast<int>(0.65 * QuitButton::kDropMs + 0.5));
    EXPECT_NEAR(b.stemOffset(), -2.0, 0.05);
    group->setCurrentTime(QuitButton::kDropMs);
    // At the end of the group the stem is back at exactly 0.
    EXPECT_DOUBLE_EQ(b.stemOffset(), 0.0);
    leave(&b);
    EXPECT_EQ(b.strokeColorTarget(), QuitButton::normalStrokeColor());
}
