/*
 * Wraps a system tray icon. Activations pass through TrayClickFilter, so one gesture gives one
 * onLeftClick. The menu is cleared and refilled by onBuildMenu each time it opens. The picture is
 * redrawn when the dimming changes, and the anchor falls back to the last click's pointer when the
 * tray gives no geometry.
 */
#include "platform/StatusTrayIcon.h"

#include "platform/TrayIconImage.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QStyleHints>

bool TrayClickFilter::accept(QSystemTrayIcon::ActivationReason reason, qint64 nowMs) {
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return false;
    // With a 400 ms interval, a click at 1000 acts, one at 1300 is dropped, and one at 1401 acts.
    // Dropped activations do not move lastAccepted_.
    if (lastAccepted_ && nowMs - *lastAccepted_ <= intervalMs_) return false;
    lastAccepted_ = nowMs;
    return true;
}

namespace {

qint64 monotonicMs() {
    // One timer is shared by every instance and started on first use, so the times it returns only
    // grow within a run.
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.elapsed();
}

} // namespace

StatusTrayIcon::StatusTrayIcon(QObject* parent)
    : QObject(parent), menu_(std::make_unique<QMenu>()),
      clicks_(QGuiApplication::styleHints()->mouseDoubleClickInterval()), clock_(monotonicMs) {
    tray_.setToolTip(QStringLiteral("Dunmar"));
    tray_.setContextMenu(menu_.get());
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] {
        menu_->clear();
        if (onBuildMenu) onBuildMenu(*menu_);
    });
    connect(&tray_, &QSystemTrayIcon::activated, this, &StatusTrayIcon::handleActivation);
    refreshIcon();
}

StatusTrayIcon::~StatusTrayIcon() {
    // menu_ is declared after tray_, so it is destroyed first; detaching it here keeps the tray
    // from holding a destroyed menu.
    tray_.setContextMenu(nullptr);
}

void StatusTrayIcon::show() {
    tray_.show();
}

bool StatusTrayIcon::isVisible() const {
    return tray_.isVisible();
}

void StatusTrayIcon::setDimmed(bool dimmed) {
    if (dimmed_ == dimmed) return;
    dimmed_ = dimmed;
    refreshIcon();
}

void StatusTrayIcon::refreshIcon() {
    tray_.setIcon(trayicon::icon(trayicon::variantForPalette(), dimmed_));
}

bool StatusTrayIcon::reportsPlace() const {
    const QRect geometry = tray_.geometry();
    return geometry.isValid() && !geometry.isEmpty();
}

std::optional<QRect> StatusTrayIcon::anchorRect() const {
    const QRect geometry = tray_.geometry();
    if (geometry.isValid() && !geometry.isEmpty()) return geometry;
    if (lastClickPointer_) return QRect(*lastClickPointer_, QSize(1, 1));
    return std::nullopt;
}

void StatusTrayIcon::handleActivation(QSystemTrayIcon::ActivationReason reason) {
    // The pointer is recorded before filtering, so even a dropped click updates the anchor point.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        lastClickPointer_ = QCursor::pos();
    if (clicks_.accept(reason, clock_()) && onLeftClick) onLeftClick();
}
