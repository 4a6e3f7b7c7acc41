// The panel as assistive technology sees it, through the accessibility interfaces the platform's
// bridge reads (AT-SPI on Linux): every control the keys reach is named by its setting, says its
// state or value, and has the action that changes it, which works. The rows come from the panel's
// own list, so that a control added later without a name, a state or an action fails here.
#include "SettingsTestSupport.h"
#include "chrome/KeyStops.h"
#include "settings/MiniSlider.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsToggle.h"
#include "settings/ThemeCardView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QLineEdit>

using namespace settingstest;

TEST(SettingsAccessibility, EveryControlHasItsSettingsNameItsStateAndItsAction) {
    PanelFixture p;
    p.build(860, 2400); // every row in view
    for (QWidget* row : internals(*p.panel).rows()) {
        const QString kind = row->objectName().section(u':', 0, 0);
        if (kind == "header" || kind == "status") continue;
        SCOPED_TRACE(row->objectName().toStdString());
        // The row itself may be the control (the reset).
        const QList<QWidget*> controls =
            keystops::isStop(row) ? QList<QWidget*>{row} : keystops::inReadingOrder(row);
        if (row->objectName() != "choice:browser") {
            EXPECT_FALSE(controls.isEmpty()) << "a row nothing in reaches";
        }
        for (QWidget* control : controls) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
            ASSERT_TRUE(a);
            const QString name = a->text(QAccessible::Name);
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(name.isEmpty()) << control->metaObject()->className() << " has no name";
            EXPECT_NE(name, "switch");
            EXPECT_TRUE(a->state().focusable) << "the keys reach it, so it says it can have the focus";
            QAccessibleActionInterface* actions = a->actionInterface();
            if (auto* toggle = qobject_cast<SettingsToggle*>(control)) {
                EXPECT_EQ(a->role(), QAccessible::CheckBox);
                // A switch alone in its row is named by the row's title.
                if (!rowTitle(row).isEmpty() && row->findChildren<SettingsToggle*>().size() == 1) {
                    EXPECT_EQ(name, rowTitle(row));
                }
                EXPECT_TRUE(a->state().checkable);
                EXPECT_EQ(bool(a->state().checked), toggle->isOn());
                ASSERT_TRUE(actions);
                ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
                // The remote switch would start a connection to a relay.
                if (row->objectName().startsWith("remote:")) continue;
                const bool before = toggle->isOn();
                actions->doAction(QAccessibleActionInterface::toggleAction());
                EXPECT_EQ(toggle->isOn(), !before) << "the toggle action did not switch it";
                EXPECT_EQ(bool(a->state().checked), !before);
                actions->doAction(QAccessibleActionInterface::toggleAction());
            } else if (auto* slider = qobject_cast<MiniSlider*>(control)) {
                EXPECT_EQ(a->role(), QAccessible::Slider);
                EXPECT_EQ(name, rowTitle(row));
                QAccessibleValueInterface* value = a->valueInterface();
                ASSERT_TRUE(value);
                EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), slider->value());
                EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), slider->minimum());
                EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), slider->maximum());
                const int reportsBefore = int(p.reports.size());
                value->setCurrentValue(slider->minimum());
                EXPECT_DOUBLE_EQ(slider->value(), slider->minimum());
                EXPECT_GT(p.reports.size(), reportsBefore)
                    << "a value set by the screen reader was not applied";
                ASSERT_TRUE(actions);
                EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
            } else if (auto* segments = qobject_cast<SegmentedControl*>(control)) {
                EXPECT_EQ(name, rowTitle(row).isEmpty() ? name : rowTitle(row));
                EXPECT_EQ(a->text(QAccessible::Value), segments->labels().value(segments->selectedSegment()));
                ASSERT_TRUE(actions);
                const int before = segments->selectedSegment();
                const QString step = before + 1 < segments->segmentCount()
                                         ? QAccessibleActionInterface::increaseAction()
                                         : QAccessibleActionInterface::decreaseAction();
                actions->doAction(step);
                EXPECT_NE(segments->selectedSegment(), before) << "the action chose nothing";
                EXPECT_EQ(a->text(QAccessible::Value), segments->labels().value(segments->selectedSegment()));
            } else if (qobject_cast<QLineEdit*>(control)) {
                EXPECT_EQ(a->role(), QAccessible::EditableText);
            } else {
                // Flags, theme chips, prompt cards, the bell's test and the reset: pressed.
                EXPECT_TRUE(a->role() == QAccessible::Button || a->role() == QAccessible::RadioButton)
                    << control->metaObject()->className() << " is a " << a->role();
                ASSERT_TRUE(actions);
                EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
                if (a->role() == QAccessible::RadioButton) {
                    EXPECT_TRUE(a->state().checkable);
                    EXPECT_EQ(bool(a->state().checked), *keystops::isChosen(control));
                }
            }
        }
    }
    // The prompt cards are chosen through the press, and say so.
    const QList<ThemeCardView*> cards = internals(*p.panel).themeCards();
    ASSERT_GE(cards.size(), 2);
    QAccessibleInterface* second = QAccessible::queryAccessibleInterface(cards[1]);
    EXPECT_FALSE(second->state().checked);
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(second->state().checked);
    EXPECT_EQ(p.reports.last().key, "promptTheme");
    EXPECT_EQ(p.reports.last().value, QVariant(1));
}
