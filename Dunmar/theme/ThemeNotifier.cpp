/*
 * Keeps the interface theme and the desktop's lightness in one shared notifier, and signals
 * changes to either.
 */
#include "theme/ThemeNotifier.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace theme {

ThemeNotifier& ThemeNotifier::shared() {
    static ThemeNotifier notifier;
    return notifier;
}

void ThemeNotifier::setTheme(UiTheme theme) {
    // Setting the active theme again returns here: no signal and no repaint.
    if (theme == theme_) return;
    theme_ = theme;
    emit themeChanged();
    // Views that look their roles up while painting only need to paint again.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->update();
}

bool ThemeNotifier::desktopIsLight() const {
    if (desktopLight_) return *desktopLight_;
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() > 0.5;
}

void ThemeNotifier::setDesktopIsLight(bool light) {
    // An empty optional never equals a bool, so the first call always stores its value.
    if (desktopLight_ == light) return;
    const bool known = desktopLight_.has_value();
    desktopLight_ = light;
    // The first call only records the value; the signal fires only when a known value changes.
    if (known) emit desktopAppearanceChanged();
}

} // namespace theme
