/*
 * Tests the small settings widgets one at a time, without a panel: the toggle, the reset row view,
 * the hoverable settings row, the segmented control, the mini slider and the report coalescer.
 * Each test drives a widget through the shared pointer helpers and checks its callbacks or signals
 * and its animation targets. After finishAnimations it also checks the values the widget shows.
 */
#include "SettingsTestSupport.h"
#include "settings/MiniSlider.h"
#include "settings/ReportCoalescer.h"
#include "settings/ResetRowView.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsRowView.h"
#include "settings/SettingsToggle.h"

#include <QSignalSpy>
#include <QTest>

using namespace chrometest;

TEST(SettingsToggle, ClicksFlipAndReportButCodeOnlyAnimates) {
    SettingsToggle toggle(false);
    toggle.show();
    QList<bool> changes;
    toggle.onChange = [&changes](bool on) { changes << on; };
    click(&toggle);
    click(&toggle);
    // Two clicks turn the toggle on and then off, calling onChange with each new state.
    EXPECT_EQ(changes, (QList<bool>{true, false}));
    EXPECT_FALSE(toggle.isOn());

    // Setting the state from code changes isOn without calling onChange.
    toggle.setOn(true, false);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(changes.size() == 2) << "a change from code reports nothing";
    // Even without animation asked for, the thumb slides over the usual time.
    EXPECT_LT(toggle.shownPosition(), 1.0);
    // The target jumps to 1.0 at once while the shown position catches up; finishAnimations brings
    // it all the way there.
    EXPECT_EQ(toggle.positionTarget(), 1.0);
    finishAnimations(&toggle);
    EXPECT_EQ(toggle.shownPosition(), 1.0);

    enter(&toggle);
    // Hovering raises the scale target to kHoverScale, and leaving sets it back to 1.0.
    EXPECT_DOUBLE_EQ(toggle.scaleTarget(), SettingsToggle::kHoverScale);
    leave(&toggle);
    EXPECT_DOUBLE_EQ(toggle.scaleTarget(), 1.0);
}

TEST(ResetRowView, DisabledRowNeitherHoversNorClicks) {
    ResetRowView row;
    row.resize(200, 28);
    row.show();
    int clicks = 0;
    row.onClick = [&clicks] { ++clicks; };
    // The caller disables the row and sets the grey background itself; the view then ignores enter
    // and click, and leaving keeps the grey target.
    row.setDisabled(true);
    row.setBackground(ResetRowView::disabledBg());
    enter(&row);
    EXPECT_FALSE(row.isHovered());
    EXPECT_EQ(row.backgroundTarget(), ResetRowView::disabledBg().color());
    click(&row);
    EXPECT_EQ(clicks, 0);
    leave(&row);
    EXPECT_EQ(row.backgroundTarget(), ResetRowView::disabledBg().color());
}

TEST(ResetRowView, ReleaseOutsideRestoresWithoutClicking) {
    ResetRowView row;
    row.resize(200, 28);
    row.show();
    int clicks = 0;
    row.onClick = [&clicks] { ++clicks; };
    enter(&row);
    EXPECT_EQ(row.backgroundTarget(), ResetRowView::hoverBg().color());
    press(&row, {20, 10});
    // A press shows the press colour at once; releasing at y 60, outside the 28-high row, returns
    // to the hover colour without calling onClick, while a click inside calls it once.
    EXPECT_EQ(row.background(), ResetRowView::pressBg().color());
    release(&row, {20, 60});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(row.background(), ResetRowView::hoverBg().color());
    click(&row, {20, 10});
    EXPECT_EQ(clicks, 1);
    leave(&row);
    // Leaving sets the target back to the normal colour.
    EXPECT_EQ(row.backgroundTarget(), ResetRowView::normalBg().color());
}

TEST(SettingsRowView, HoverLightsTheRowAndDimsItsControl) {
    SettingsRowView row;
    row.resize(300, 28);
    auto* control = new QWidget(&row);
    // While the row is hovered, the registered control fades to kHoveredControlAlpha, and it
    // returns to full alpha on leave.
    row.setHoverControl(control);
    row.show();
    enter(&row);
    EXPECT_EQ(row.backgroundTarget(), SettingsRowView::hoverBg().color());
    finishAnimations(&row);
    EXPECT_NEAR(chrome::widgetAlpha(control), SettingsRowView::kHoveredControlAlpha, 1e-9);
    leave(&row);
    finishAnimations(&row);
    EXPECT_EQ(row.backgroundTarget(), SettingsRowView::normalBg().color());
    EXPECT_NEAR(chrome::widgetAlpha(control), 1.0, 1e-9);
}

TEST(SegmentedControl, ClickSelectsAndAnnouncesEvenTheSelectedSegment) {
    SegmentedControl control({"zsh", "bash", "sh"}, 0);
    control.show();
    QSignalSpy spy(&control, &SegmentedControl::segmentClicked);
    // Clicking segment 2 twice emits segmentClicked twice with index 2, even though the second
    // click hits the segment that is already selected.
    click(&control, control.segmentRect(2).center());
    click(&control, control.segmentRect(2).center());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(control.selectedSegment(), 2);
    // Only three segments exist, so index 7 leaves no segment selected, reported as -1, and emits
    // no signal.
    control.setSelectedSegment(7);
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_EQ(spy.count(), 2);
}

TEST(MiniSlider, PositionsMapToTheRangeAndClamp) {
    MiniSlider slider(8, 18, 10);
    slider.resize(111, MiniSlider::kHeight);
    // The usable track is inset by the knob radius on each side: with a width of 111, x = r maps
    // to the minimum 8 and x = 111 − r to the maximum 18, and positions outside the track clamp to
    // those ends.
    const qreal r = MiniSlider::kKnobDiameter / 2;
    EXPECT_DOUBLE_EQ(slider.valueAt(r), 8);
    EXPECT_DOUBLE_EQ(slider.valueAt(111 - r), 18);
    EXPECT_DOUBLE_EQ(slider.valueAt(-50), 8);
    EXPECT_DOUBLE_EQ(slider.valueAt(500), 18);
    // positionOf and valueAt invert each other: 13 maps to a position and back to 13.
    EXPECT_NEAR(slider.valueAt(slider.positionOf(13.0)), 13.0, 1e-9);
    // A value beyond the range is clamped to 18.
    slider.setValue(40);
    EXPECT_DOUBLE_EQ(slider.value(), 18);
}

TEST(ReportCoalescer, FirstValueAtOnceThenTheNewestPerIntervalAndTheLastOnFlush) {
    QList<int> reported;
    // The coalescer is given a 30 ms interval.
    ReportCoalescer coalescer([&reported](const QVariant& v) { reported << v.toInt(); }, 30);
    // Of ten pushes in a row, the first goes out at once; the other nine are held, and only the
    // newest, 10, is kept.
    for (int i = 1; i <= 10; ++i) coalescer.push(i);
    EXPECT_EQ(reported, QList<int>{1});
    EXPECT_TRUE(coalescer.hasPending());
    // Without a flush the held value goes out when the interval ends.
    QTRY_COMPARE_WITH_TIMEOUT(reported, (QList<int>{1, 10}), 2000);
    EXPECT_FALSE(coalescer.hasPending());

    // Within the next interval values are held; a flush sends the newest at once.
    coalescer.push(11);
    coalescer.push(12);
    // The flush sends 12 and not 11, since only the newest held value is kept.
    coalescer.flush();
    EXPECT_EQ(reported.last(), 12);
    const qsizetype count = reported.size();
    coalescer.flush();
    EXPECT_EQ(reported.size(), count) << "nothing held, nothing sent";
}
