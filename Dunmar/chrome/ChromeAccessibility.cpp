#include "chrome/ChromeAccessibility.h"

#include "chrome/BaseHoverButton.h"
#include "chrome/KeyStops.h"
#include "chrome/ShellButton.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A painted button: its accessible name is the widget's, and pressing it runs its click. A button
// that is one of several choices (a language, a theme) is a radio button that says whether it is
// the chosen one.
class PaintedButtonAccessible : public QAccessibleWidget {
public:
    explicit PaintedButtonAccessible(QWidget* w)
        : QAccessibleWidget(w, keystops::isChosen(w) ? QAccessible::RadioButton : QAccessible::Button) {
        addControllingSignal(QStringLiteral("destroyed(QObject*)"));
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The keys reach it inside a question or a panel, though it takes no focus from clicks.
        if (keystops::isStop(widget())) {
            s.focusable = true;
            s.focused = widget()->hasFocus();
        }
        if (const std::optional<bool> chosen = keystops::isChosen(widget())) {
            s.checkable = true;
            s.checked = *chosen;
        }
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override {
        if (name != pressAction() || !widget()->isEnabled()) return;
        if (keystops::press(widget())) return;
        if (auto* s = qobject_cast<ShellButton*>(widget()))
            if (s->onClick) s->onClick();
    }
};

QAccessibleInterface* paintedButtonFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (qobject_cast<ShellButton*>(object) || keystops::isButton(widget))
        return new PaintedButtonAccessible(widget);
    return nullptr;
}

} // namespace

namespace chrome {

void installButtonAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(paintedButtonFactory);
        return true;
    }();
    (void)installed;
}

} // namespace chrome
