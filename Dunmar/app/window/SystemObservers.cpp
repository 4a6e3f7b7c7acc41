/*
 * Turns Qt's screen signals, logind's PrepareForSleep on the system bus and the theme notifier's
 * appearance signal into three callbacks, and an unset callback drops its event. Every screen
 * signal goes through screenChanged, so a screen whose geometry and available geometry both change
 * reports twice.
 */
#include "app/window/SystemObservers.h"

#include "theme/ThemeNotifier.h"

#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

SystemObservers::SystemObservers(QObject* parent) : QObject(parent) {}

void SystemObservers::install() {
    // The screen list is read only once, at install; screens that come later are connected as they
    // are added.
    auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { screenChanged(); });
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { screenChanged(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        // A new screen is connected before it is reported, so its later resizes are heard too.
        watchScreen(screen);
        screenChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { screenChanged(); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { screenChanged(); });
    // logind announces sleep and wake on the system bus; without one there is nothing to follow.
    QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(prepareForSleep(bool)));
}

void SystemObservers::watchAppearance() {
    // The application style tells when the desktop's own theme changes under the application's.
    connect(&theme::ThemeNotifier::shared(), &theme::ThemeNotifier::desktopAppearanceChanged, this, [this] {
        if (onAppearanceChange) onAppearanceChange();
    });
}

void SystemObservers::screenChanged() {
    if (onScreenChange) onScreenChange();
}

void SystemObservers::prepareForSleep(bool goingToSleep) {
    // Only the wake (PrepareForSleep with false) is passed on; going to sleep is ignored.
    if (!goingToSleep && onWake) onWake();
}
