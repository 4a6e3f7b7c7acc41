/*
 * Owns the tray icon and places the attached window under it. positionWindowUnderTrayIcon asks
 * placeUnderStatusItem for a frame from the window's size, the icon's rectangle and screen and the
 * desktop, and sets it at once. repositionDockedWindow reuses that frame but keeps the old y and
 * slides there through the animator. A poll started by startPolling compares the icon's centre x
 * with the last one seen and triggers that slide.
 */
#include "app/window/TrayPlacement.h"

#include "app/window/DesktopSpace.h"
#include "app/window/WindowAnimator.h"
#include "app/window/WindowPlacement.h"
#include "chrome/ChromeAnimation.h"
#include "platform/Defaults.h"
#include "platform/StatusTrayIcon.h"
#include "settings/SettingsKeys.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>
#include <cmath>

TrayPlacement::TrayPlacement(Defaults& defaults, WindowAnimator& animator, QObject* parent)
    : QObject(parent), defaults_(defaults), animator_(animator) {
    pollTimer_.setInterval(kTrayPollMs);
    connect(&pollTimer_, &QTimer::timeout, this, [this] {
        if (detached()) return;
        const double x = currentTrayIconScreenX();
        // A shift of 1 px or less, or an unknown place (0), is not followed: 640.4 to 641.2 stays
        // put, 640 to 702 slides.
        if (x > 0 && std::abs(x - lastKnownTrayX_) > 1.0) {
            lastKnownTrayX_ = x;
            repositionDockedWindow();
        }
    });
}

TrayPlacement::~TrayPlacement() = default;

void TrayPlacement::createStatusItem() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    statusItem_ = std::make_unique<StatusTrayIcon>();
    statusItem_->onLeftClick = [this] {
        if (onLeftClick) onLeftClick();
    };
    statusItem_->onBuildMenu = [this](QMenu& menu) {
        if (onBuildMenu) onBuildMenu(menu);
    };
    statusItem_->show();
}

void TrayPlacement::setDimmed(bool dimmed) {
    if (statusItem_) statusItem_->setDimmed(dimmed);
}

std::optional<QRect> TrayPlacement::statusButtonRect() const {
    // A set statusItemRect replaces the icon's own rectangle, even when no icon was created.
    if (statusItemRect) return statusItemRect();
    if (!statusItem_ || !statusItem_->isVisible()) return std::nullopt;
    return statusItem_->anchorRect();
}

double TrayPlacement::currentTrayIconScreenX() const {
    const std::optional<QRect> rect = statusButtonRect();
    if (!rect) return 0;
    const double x = QRectF(*rect).center().x();
    // Example: a rectangle from x 90 with width 20 has centre 100, which is not above 100, so 0
    // (unknown) comes back.
    return x > kMinValidTrayX ? x : 0;
}

void TrayPlacement::positionWindowUnderTrayIcon() {
    if (!window_) return;
    placement::PlacementInput in;
    in.windowSize = QSizeF(window_->size());
    if (const std::optional<QRect> button = statusButtonRect()) {
        in.statusButton = desktopspace::up(*button);
        if (const QScreen* screen = QGuiApplication::screenAt(button->center()))
            in.statusButtonScreen = desktopspace::rectsOf(*screen);
    }
    in.desktop = desktopspace::desktop();
    in.detached = detached();
    // Only a detached window with a stored x gets one; a docked window is placed from the icon
    // alone.
    if (in.detached && defaults_.hasStoredValue(settings::kWindowX))
        in.storedWindowX = defaults_.doubleValue(settings::kWindowX);
    const std::optional<placement::Placement> placed = placement::placeUnderStatusItem(in);
    if (!placed) return; // no screen at all
    window_->setGeometry(desktopspace::down(placed->frame));
}

bool TrayPlacement::isSliding() const {
    return slide_ && slide_->state() == QAbstractAnimation::Running;
}

void TrayPlacement::repositionDockedWindow() {
    if (!window_ || detached() || isSliding()) return;
    const QRectF old = desktopspace::up(window_->geometry());
    positionWindowUnderTrayIcon();
    const QRectF placed = desktopspace::up(window_->geometry());
    // The window keeps its vertical position; only its x and width follow the icon.
    const QRect target = desktopspace::down(QRectF(placed.x(), old.y(), placed.width(), placed.height()));
    // Half a pixel or less in x and width counts as no move: the frame is set directly, keeping
    // the old y, and onPlaced runs without a slide.
    if (std::abs(placed.x() - old.x()) <= 0.5 && std::abs(placed.width() - old.width()) <= 0.5) {
        window_->setGeometry(target);
        if (onPlaced) onPlaced();
        return;
    }
    // The placement above already moved the window, so it is put back first and the slide starts
    // from the old frame.
    window_->setGeometry(desktopspace::down(old));
    // The mask and the border follow each step of the slide (the window's own move and resize).
    slide_ = animator_.slideFrame(target, kRepositionMs, chrome::easeOutCurve(), [this] {
        if (onPlaced) onPlaced();
    });
}

void TrayPlacement::startPolling() {
    pollTimer_.stop();
    // The current x becomes the base for the first comparison, so starting the poll never slides
    // the window by itself.
    lastKnownTrayX_ = currentTrayIconScreenX();
    // Where the tray does not say where the icon is, every look would find it where it was.
    const bool placeKnown = statusItemRect || (statusItem_ && statusItem_->reportsPlace());
    if (placeKnown) pollTimer_.start();
}

void TrayPlacement::stopPolling() {
    pollTimer_.stop();
}
