/*
 * Drives the snap toggles and the reset to the standard size for the attached window. Qt geometry
 * is converted into upward coordinates, memory_ or standardFrame picks the target, and
 * keptOnWindowScreen clamps it back into Qt pixels. The animator then slides the window there, and
 * the slide's end calls onSettled. Without attach, or once the window is gone, every action does
 * nothing.
 */
#include "app/window/WindowSnapping.h"

#include "app/window/DesktopSpace.h"
#include "app/window/TrayPlacement.h"
#include "app/window/WindowAnimator.h"
#include "app/window/WindowPlacement.h"
#include "chrome/ChromeAnimation.h"
#include "platform/Defaults.h"
#include "settings/SettingsKeys.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

WindowSnapping::WindowSnapping(Defaults& defaults, WindowAnimator& animator, const TrayPlacement& tray)
    : defaults_(defaults), animator_(animator), tray_(tray) {}

// Falls back to the primary screen. With no screen at all it returns an empty QRect, which makes
// apply stop.
QRect WindowSnapping::visibleFrameOfWindowScreen() const {
    const QScreen* screen = window_ ? window_->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect WindowSnapping::keptOnWindowScreen(const QRectF& upFrame) const {
    const QScreen* screen = window_ ? window_->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all there is nothing to clamp against, so the frame is only converted.
    if (!screen) return desktopspace::down(upFrame);
    const placement::ScreenRects rects = desktopspace::rectsOf(*screen);
    return desktopspace::down(placement::clampFrameToScreen(upFrame, &rects));
}

void WindowSnapping::settled() {
    if (onSettled) onSettled();
}

void WindowSnapping::apply(snap::Kind kind) {
    if (!window_) return;
    const QRect visible = visibleFrameOfWindowScreen();
    if (visible.isEmpty()) return;
    // A frame remembered from before a snap may lie where a screen no longer is.
    const QRectF target =
        memory_.apply(kind, desktopspace::up(visible), desktopspace::up(window_->geometry()));
    animator_.slideFrame(keptOnWindowScreen(target), kSnapMs, chrome::easeInOutCurve(),
                         [this] { settled(); });
}

void WindowSnapping::snapLeft() {
    apply(snap::Kind::upperLeftQuarter);
}
void WindowSnapping::snapRight() {
    apply(snap::Kind::upperRightQuarter);
}
void WindowSnapping::snapRightFull() {
    apply(snap::Kind::rightHalf);
}
void WindowSnapping::toggleFullscreen() {
    apply(snap::Kind::fullScreen);
}
void WindowSnapping::toggleHorizont() {
    apply(snap::Kind::fullWidth);
}
void WindowSnapping::toggleVertical() {
    apply(snap::Kind::fullHeight);
}

// The target is computed before the snap memory is cleared, and onProgramSlide runs before the
// stored values are written.
void WindowSnapping::resetWindowSize() {
    if (!window_) return;
    const std::optional<QRect> button = tray_.statusButtonRect();
    const QRectF target =
        placement::standardFrame(button ? std::optional<QRectF>(desktopspace::up(*button)) : std::nullopt,
                                 desktopspace::up(window_->geometry()));
    const QRect frame = keptOnWindowScreen(target);
    clearSnapStates();
    QAbstractAnimation* slide =
        animator_.slideFrame(frame, kResetSizeMs, chrome::easeInOutCurve(), [this] { settled(); });
    // The size and place are written here once; the slide's frames on the way would otherwise be
    // stored as the user's, the docked x among them.
    if (onProgramSlide) onProgramSlide(slide, frame);
    // The standard size is stored even when keptOnWindowScreen had to make the frame smaller.
    defaults_.setValue(settings::kWindowWidth, 860.0);
    defaults_.setValue(settings::kWindowHeight, 480.0);
    // An unset isDetached counts as docked. A detached window stores the slide's target position,
    // while a docked one drops its stored position.
    if (isDetached && isDetached()) {
        defaults_.setValue(settings::kWindowX, static_cast<double>(frame.x()));
        defaults_.setValue(settings::kWindowY, static_cast<double>(frame.y()));
    } else {
        defaults_.removeObject(settings::kDockedWindowX);
        defaults_.removeObject(settings::kDockedWindowY);
    }
}
