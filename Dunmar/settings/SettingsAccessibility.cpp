/*
 * Gives the settings panel's painted controls an accessibility interface of their own, through a
 * factory Qt consults for each object it needs one for. settingsFactory matches the object against
 * the three control classes and wraps it in ToggleAccessible, SliderAccessible or
 * SegmentsAccessible, each built on ControlAccessible for the shared focus state. Any other object
 * gets nullptr, so Qt's own handling stays. Actions and values from assistive tools go through the
 * controls' user paths (toggle, moveByUser, stepByUser), and only while the control is enabled.
 * installAccessibility registers the factory once per process.
 */
#include "settings/SettingsAccessibility.h"

#include "chrome/KeyStops.h"
#include "settings/MiniSlider.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsToggle.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace {

// What every control of the panel shares: the keys reach it, though clicks give it no focus.
class ControlAccessible : public QAccessibleWidget {
public:
    ControlAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    // Only a widget that keystops counts as a stop is reported focusable, and for it focused
    // follows hasFocus directly; any other widget keeps the base state unchanged.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (keystops::isStop(widget())) {
            s.focusable = true;
            s.focused = widget()->hasFocus();
        }
        return s;
    }
};

class ToggleAccessible : public ControlAccessible {
public:
    explicit ToggleAccessible(SettingsToggle* toggle) : ControlAccessible(toggle, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State s = ControlAccessible::state();
        s.checkable = true;
        s.checked = toggle()->isOn();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    // Both the toggle action and the generic press action flip the switch, though only the toggle
    // action is advertised; a disabled switch ignores both.
    void doAction(const QString& name) override {
        if ((name == toggleAction() || name == pressAction()) && toggle()->isEnabled()) toggle()->toggle();
    }

private:
    SettingsToggle* toggle() const { return static_cast<SettingsToggle*>(widget()); }
};

class SliderAccessible : public ControlAccessible, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(MiniSlider* slider) : ControlAccessible(slider, QAccessible::Slider) {}

    // Qt reaches the value methods below through this cast; without the branch the range, step and
    // settable value would stay out of sight. Every other interface type falls to the base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return ControlAccessible::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(slider()->value());
        return ControlAccessible::text(t);
    }

    QVariant currentValue() const override { return slider()->value(); }
    // The variant is read as a double, so an integer from a tool works too; the value goes through
    // the slider's user path instead of being written directly.
    void setCurrentValue(const QVariant& value) override {
        if (slider()->isEnabled()) slider()->moveByUser(value.toDouble());
    }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->step(); }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    // Each action moves one step from the current value, for example value 10 with step 2 gives 12
    // or 8; the enabled check happens in setCurrentValue.
    void doAction(const QString& name) override {
        if (name == increaseAction()) setCurrentValue(slider()->value() + slider()->step());
        if (name == decreaseAction()) setCurrentValue(slider()->value() - slider()->step());
    }

private:
    MiniSlider* slider() const { return static_cast<MiniSlider*>(widget()); }
};

class SegmentsAccessible : public ControlAccessible {
public:
    explicit SegmentsAccessible(SegmentedControl* control)
        : ControlAccessible(control, QAccessible::ComboBox) {}

    // The value spoken is the selected segment's label; a negative index, meaning none selected,
    // gives an empty text instead of indexing out of range.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            const int i = segments()->selectedSegment();
            return i >= 0 ? segments()->labels().at(i) : QString();
        }
        return ControlAccessible::text(t);
    }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    // A disabled control ignores both actions; stepping by one in either direction goes through
    // stepByUser, so the change is announced like a user's.
    void doAction(const QString& name) override {
        if (!segments()->isEnabled()) return;
        if (name == increaseAction()) segments()->stepByUser(1);
        if (name == decreaseAction()) segments()->stepByUser(-1);
    }

private:
    SegmentedControl* segments() const { return static_cast<SegmentedControl*>(widget()); }
};

// The first matching class wins; returning nullptr lets Qt try its other factories and its default
// interfaces.
QAccessibleInterface* settingsFactory(const QString&, QObject* object) {
    if (auto* toggle = qobject_cast<SettingsToggle*>(object)) return new ToggleAccessible(toggle);
    if (auto* slider = qobject_cast<MiniSlider*>(object)) return new SliderAccessible(slider);
    if (auto* segments = qobject_cast<SegmentedControl*>(object)) return new SegmentsAccessible(segments);
    return nullptr;
}

} // namespace

namespace settingsui {

void installAccessibility() {
    // The static's initialiser runs on the first call only, so later calls do not register the
    // factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(settingsFactory);
        return true;
    }();
    (void)installed;
}

} // namespace settingsui
