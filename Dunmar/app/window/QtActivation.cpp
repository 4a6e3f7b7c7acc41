/*
 * Makes the window Qt's active widget window only when it is visible, not already active, no popup
 * is open and the focus window is its own surface.
 */
#include "app/window/QtActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

void bringActiveWindowInStep(QWidget* window) {
    if (!window || !window->isVisible() || QApplication::activeWindow() == window) return;
    if (QApplication::activePopupWidget()) return; // a popup holds the activation while it is open
    QWindow* surface = window->windowHandle();
    if (!surface || QGuiApplication::focusWindow() != surface) return;
    QApplication::setActiveWindow(window);
}
