#include "app/window/WindowController.h"

#include "actions/ActionHandler.h"
#include "app/process/Termination.h"
#include "app/window/ClickOutside.h"
#include "app/window/DesktopSpace.h"
#include "app/window/QtActivation.h"
#include "app/window/WindowHost.h"
#include "app/window/WindowPlacement.h"
#include "app/window/WindowToggle.h"
#include "chrome/AnswerKeys.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/MessageLayer.h"
#include "chrome/ModalKeys.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "platform/EwmhHints.h"
#include "platform/Shells.h"
#include "settings/SettingsKeys.h"
#include "terminalview/ProgramResizeGate.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>
#include <chrono>

namespace {

using settings::kAlwaysOnTop;
using settings::kAutoDim;
using settings::kFollowAllSpaces;
using settings::kHideOnClickOutside;
using settings::kWindowDetached;
using settings::kWindowOpacity;
using settings::kWindowX;
using settings::kWindowY;
// An unfocused window fades to this share of its opacity.
constexpr double kDimFactor = 0.55;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

WindowController::WindowController(Defaults& defaults, ToastService& toasts, ActionHandler& actions,
                                   QObject* parent)
    : QObject(parent), uptime(steadySeconds), defaults_(defaults), actions_(actions),
      tray_(defaults, animator_), snapping_(defaults, animator_, tray_), frameMemory_(defaults),
      keys_(toasts) {
    // The animations hang under the controller, where whoever waits for the window to settle looks.
    animator_.setParent(this);
    const auto isDetached = [this] { return detached_; };
    tray_.isDetached = isDetached;
    tray_.onLeftClick = [this] { statusItemClicked(); };
    tray_.onBuildMenu = [this](QMenu& menu) { buildStatusItemMenu(menu); };
    tray_.onPlaced = [this] { updateWindowMask(); };
    snapping_.isDetached = isDetached;
    snapping_.onSettled = [this] { activateAfterSnap(); };
    snapping_.onProgramSlide = [this](QAbstractAnimation* slide, const QRect& target) {
        frameMemory_.ignoreProgramSlide(slide, target);
    };
    frameMemory_.isDetached = isDetached;
    mapFollowUp_.meantShown = [this] { return window_ && window_->isVisible(); };
    mapFollowUp_.unclaimed = [this] { return window_ && ewmh::isUnclaimed(window_->winId()); };
    mapFollowUp_.kept = [this] {
        if (!window_) return false;
        const bool mapped = window_->isVisible() && !ewmh::isUnclaimed(window_->winId());
        return managerWatch_.isPresent() ? ewmh::isKeptShown(window_->winId()) : mapped;
    };
    mapFollowUp_.mapAfresh = [this] {
        mapAndActivate();
        if (tabs_) tabs_->focusActivePage();
    };
    clickOutside_.onClick = [this](const QPoint& pointer) { handleClickOutside(pointer); };
    keys_.onHotKey = [this] { toggleWindowFromHotKey(); };
    keys_.onControlChanged = [this](bool down) { handleControlKeyChanged(down); };
    keys_.onOtherKeyChanged = [this](std::uint32_t key, bool down) {
        doubleControl_.otherKeyChanged(key, down);
    };
    keys_.onKeysUnheard = [this] { doubleControl_.forgetHeldKeys(); };
    observers_.onScreenChange = [this] { handleScreenChange(); };
    observers_.onWake = [this] { handleWakeFromSleep(); };
    observers_.onAppearanceChange = [this] { onAppearanceChanged(); };
    screenChangeTimer_.setSingleShot(true);
    screenChangeTimer_.setInterval(kScreenSettleMs);
    connect(&screenChangeTimer_, &QTimer::timeout, this, [this] {
        if (!detached_ && isWindowVisible()) tray_.repositionDockedWindow();
    });
}

WindowController::~WindowController() {
    // No animation's end may run into the parts as they go.
    animator_.stopAll();
}

void WindowController::attach(BorderlessWindow* window) {
    window_ = window;
    animator_.attach(window);
    tray_.attach(window);
    snapping_.attach(window);
    frameMemory_.attach(window);
    shape_.attach(window);
    if (!window) return;
    window->isDetached = detached_;
    const QPointer<WindowController> self(this);
    window->statusItemCenterX = [self]() -> std::optional<double> {
        if (!self) return std::nullopt;
        const double x = self->tray_.currentTrayIconScreenX();
        return x > 0 ? std::optional<double>(x) : std::nullopt;
    };
    window->onSaveWindowSize = [self] {
        if (self) self->frameMemory_.saveWindowSize();
    };
    window->onBorderHover = [self](bool nearEdge) {
        if (self) self->shape_.handleBorderHover(nearEdge);
    };
    window->onActiveChanged = [self](bool active) {
        if (!self) return;
        if (active)
            self->windowDidBecomeKey();
        else
            self->windowDidResignKey();
    };
    window->onResized = [self] {
        if (self) self->windowDidResize();
    };
    window->onMoved = [self] {
        if (self) self->windowDidMove();
    };
    window->resize(frameMemory_.initialSize());
    tray_.positionWindowUnderTrayIcon();
    updateWindowMask();
    window->setWindowOpacity(windowOpacitySetting());
}

void WindowController::installSystemObservers() {
    observers_.install();
    managerWatch_.onArrived = [this] { handleWindowManagerArrival(); };
    managerWatch_.start();
}

void WindowController::createStatusItem() {
    tray_.createStatusItem();
}

void WindowController::registerHotKeyAndMonitors() {
    keys_.registerHotKey();
    observers_.watchAppearance();
}

// ---- Showing, hiding, toggling -------------------------------------------------------------------

double WindowController::windowOpacitySetting() const {
    const double opacity = defaults_.doubleValue(kWindowOpacity);
    return opacity > 0.01 ? opacity : 1.0;
}

void WindowController::finishFade() {
    isAnimating_ = false;
    if (pendingToggle_) {
        pendingToggle_ = false;
        toggleWindow();
    }
}

void WindowController::applyWindowHintsBeforeMapping() {
    windowKeptAbove_ = defaults_.boolean(kAlwaysOnTop);
    followAllSpaces_ = defaults_.boolean(kFollowAllSpaces);
    if (!window_ || window_->isVisible()) return;
    ewmh::WindowHints hints;
    hints.above = windowKeptAbove_;
    hints.allDesktops = followAllSpaces_;
    ewmh::writeBeforeMapping(window_->winId(), hints);
}

void WindowController::watchExposures() {
    // Installed again at each map: the native window can be made anew (a change of flags), and a
    // filter installed twice still runs once.
    if (window_ && window_->windowHandle()) window_->windowHandle()->installEventFilter(this);
}

bool WindowController::eventFilter(QObject* watched, QEvent* event) {
    // Exposed means mapped and on the screen as this event is handled, whatever the server says by
    // the time it is: an unmap that came after it is its own later event.
    if (event->type() == QEvent::Expose && window_ && watched == window_->windowHandle() &&
        window_->windowHandle()->isExposed()) {
        mapFollowUp_.noteOnScreen();
        bringActiveWindowInStep(window_);
    }
    return QObject::eventFilter(watched, event);
}

void WindowController::mapAndActivate() {
    applyWindowHintsBeforeMapping();
    watchExposures();
    if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    // Another client may have unmapped the window behind Qt's back: Qt still counts it as shown, so
    // its show() would map nothing, and no window manager brings back a window it has let go.
    // Withdrawn on Qt's side too, it is mapped afresh.
    if (window_->isVisible() && ewmh::isWithdrawn(window_->winId())) window_->hide();
    window_->show();
    // Without "Show on All Workspaces" the window comes to the workspace on show, every time: a
    // window manager may keep a window on the workspace it was last mapped on (and activating it
    // there would take the user away to it).
    if (!followAllSpaces_) ewmh::requestAllDesktops(window_->winId(), false);
    window_->raise();
    window_->activateWindow();
    // What Qt remembers of the window may be stale: the window manager may have iconified it or be
    // showing the desktop. Asking it to activate the window brings it back in every case.
    ewmh::requestActivate(window_->winId());
    mapFollowUp_.follow();
}

namespace {

// Closes the modal dialogs of ours as their Cancel does; true when there was one. A dialog may
// have opened another over it: each reject takes the top one away.
bool cancelModalDialogs() {
    constexpr int kMostStacked = 8;
    bool cancelled = false;
    for (int i = 0; i < kMostStacked; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) break;
        dialog->reject();
        cancelled = true;
    }
    return cancelled;
}

} // namespace

void WindowController::toggleWindow() {
    toggle(false);
}

void WindowController::toggleWindowFromHotKey() {
    toggle(true);
}

void WindowController::toggle(bool askKey) {
    if (!window_) return;
    windowtoggle::State state;
    state.isAnimating = isAnimating_;
    state.detached = detached_;
    state.onCurrentDesktop = isWindowOnCurrentDesktop();
    // A window left out on another workspace is unmapped there by the window manager, yet Qt still
    // counts it as shown: showing it again would do nothing, so it counts as out, elsewhere.
    state.visible =
        isWindowVisible() || (window_->isVisible() && !window_->isMinimized() && !state.onCurrentDesktop);
    // A dialog of ours over the window (Open, Save As, Print) has the keyboard, and the window cannot
    // take it while the dialog is up: the hot key hides the window all the same, the dialog closed as
    // its Cancel would.
    const bool dialogCancelled = askKey && state.visible && state.onCurrentDesktop && cancelModalDialogs();
    // The hot key may come right after another window took the keyboard, before Qt has heard of it:
    // the window manager's word is the current one.
    state.key = dialogCancelled || !askKey || ewmh::isActiveWindow(window_->winId()).value_or(isWindowKey());
    const windowtoggle::Action action = windowtoggle::decide(state);
    if (action == windowtoggle::Action::flipPending) {
        pendingToggle_ = !pendingToggle_;
        return;
    }
    pendingToggle_ = false;
    switch (action) {
    case windowtoggle::Action::show:
        showWindowAnimated();
        break;
    case windowtoggle::Action::showDetached:
        showDetachedAnimated();
        break;
    case windowtoggle::Action::hide:
        hideWindowAnimated();
        break;
    case windowtoggle::Action::bringToCurrentDesktop:
        bringToCurrentDesktop();
        break;
    case windowtoggle::Action::bringToFront:
        mapAndActivate();
        if (tabs_) tabs_->focusActivePage();
        break;
    case windowtoggle::Action::flipPending:
        break;
    }
}

void WindowController::showDetachedAnimated() {
    // A detached window comes back where it was: not moved, no click-outside monitor, no poll.
    isAnimating_ = true;
    window_->setWindowOpacity(0);
    mapAndActivate();
    animator_.fade(windowOpacitySetting(), kShowFadeMs, chrome::easeOutCurve(), [this] { finishFade(); });
    if (tabs_) tabs_->focusActivePage();
}

void WindowController::bringToCurrentDesktop() {
    // Withdrawn and mapped again: without "Show on All Workspaces" a window mapped without a
    // workspace of its own goes to the one on show.
    window_->hide();
    window_->setWindowOpacity(0);
    isAnimating_ = false;
    removeClickOutsideMonitor();
    if (detached_)
        showDetachedAnimated();
    else
        showWindowAnimated();
}

void WindowController::showWindowAnimated() {
    if (!window_ || isAnimating_) return;
    isAnimating_ = true;
    frameMemory_.cancelPendingMoveSave();
    animator_.stopDim();

    tray_.positionWindowUnderTrayIcon();
    updateWindowMask();
    window_->setWindowOpacity(0);
    mapAndActivate();
    tray_.repositionDockedWindow();

    animator_.fade(windowOpacitySetting(), kShowFadeMs, chrome::easeOutCurve(), [this] { finishFade(); });
    tray_.startPolling();
    if (tabs_) tabs_->focusActivePage();
    if (defaults_.boolean(kHideOnClickOutside)) installClickOutsideMonitor();
}

void WindowController::hideWindowAnimated() {
    if (isAnimating_ || !window_ || !isWindowVisible()) return;
    onDismissPalette();
    isAnimating_ = true;
    lastHideTime_ = uptime ? uptime() : 0;
    removeClickOutsideMonitor();
    if (tabs_) tabs_->holdPaneSizes(true);
    tray_.stopPolling();
    const int duration = detached_ ? kHideFadeDetachedMs : kHideFadeDockedMs;
    animator_.fade(0, duration, chrome::easeInCurve(), [this] {
        if (tabs_) tabs_->holdPaneSizes(false);
        if (window_) window_->hide();
        finishFade();
    });
}

std::optional<double> WindowController::secondsSinceLastHide() const {
    if (lastHideTime_ <= 0 || !uptime) return std::nullopt;
    return uptime() - lastHideTime_;
}

bool WindowController::isWindowVisible() const {
    return window_ && window_->isVisible() && !window_->isMinimized() &&
           ewmh::isShownOnScreen(window_->winId());
}

qreal WindowController::windowAlpha() const {
    return window_ ? window_->windowOpacity() : 0.0;
}

bool WindowController::isWindowKey() const {
    return window_ && window_->isActiveWindow();
}

bool WindowController::isWindowOnCurrentDesktop() const {
    return !window_ || ewmh::isOnCurrentDesktop(window_->winId());
}

bool WindowController::isUserResizingWindow() const {
    return window_ && window_->isEdgeDragActive();
}

// ---- Click outside ---------------------------------------------------------------------------------

void WindowController::installClickOutsideMonitor() {
    clickOutside_.install(keys_.input());
}

void WindowController::removeClickOutsideMonitor() {
    clickOutside_.remove();
}

void WindowController::setClickOutsideMonitorEnabled(bool enabled) {
    clickOutsideWanted_ = enabled;
    if (!enabled) {
        removeClickOutsideMonitor();
        return;
    }
    // While hidden nothing is installed: showing installs it when the setting is on.
    if (!clickOutside_.isInstalled() && isWindowVisible()) installClickOutsideMonitor();
}

void WindowController::handleClickOutside(const QPoint& pointer) {
    if (!window_ || !isWindowVisible()) return;
    ClickOutsideInput input;
    input.pointer = pointer;
    input.window = window_->geometry();
    input.trayIcon = tray_.statusButtonRect();
    for (const QScreen* screen : QGuiApplication::screens())
        input.screens << ClickOutsideInput::Screen{screen->geometry(), screen->availableGeometry()};
    if (clickHidesWindow(input)) hideWindowAnimated();
}

// ---- Keyboard focus and dimming ----------------------------------------------------------------------

void WindowController::windowDidResignKey() {
    if (tabs_) tabs_->repaintActivePane();
    if (isAnimating_ || !isWindowVisible() || !defaults_.boolean(kAutoDim)) return;
    const double opacity = defaults_.doubleValue(kWindowOpacity);
    const double target = opacity > 0.01 ? opacity * kDimFactor : kDimFactor;
    const QPoint origin = window_->pos();
    // Some window managers nudge a window whose properties change; it stays where it was.
    animator_.dim(target, kAutoDimMs, chrome::easeInCurve(), [this, origin] {
        if (window_ && window_->pos() != origin) window_->move(origin);
    });
}

void WindowController::windowDidBecomeKey() {
    if (tabs_) tabs_->repaintActivePane();
    if (!isAnimating_ && defaults_.boolean(kAutoDim)) restoreWindowOpacity();
}

void WindowController::restoreWindowOpacity() {
    if (!window_) return;
    animator_.dim(windowOpacitySetting(), kRestoreOpacityMs, QEasingCurve());
}

void WindowController::handleControlKeyChanged(bool down) {
    const double now = uptime ? uptime() : 0;
    // The palette answers only while our window has the keyboard, as a key of its own would, and
    // not while a question or a panel holds that keyboard: it could not be used there, and the
    // first Escape would go to it rather than to the question. Nor between a question's answer and
    // its effect, while the window's keys are held: the tab that comes forward when the answer
    // closes one would take the keyboard from a palette opened then, and what was typed for the
    // palette would reach that tab's shell.
    if (doubleControl_.controlChanged(down, now) && isWindowKey() && !ModalKeys::keyboardHolder(window_) &&
        !answerKeysHeld())
        onTogglePalette();
}

bool WindowController::answerKeysHeld() const {
    MessageLayer* layer = window_ ? MessageLayer::find(window_) : nullptr;
    return layer && layer->answerKeys().isHolding();
}

// ---- The settings' window branches -----------------------------------------------------------------

void WindowController::applyWindowLevel() {
    windowKeptAbove_ = defaults_.boolean(kAlwaysOnTop);
    if (!window_) return;
    if (window_->isVisible())
        ewmh::requestAbove(window_->winId(), defaults_.boolean(kAlwaysOnTop));
    else
        applyWindowHintsBeforeMapping();
}

void WindowController::applyFollowAllSpaces() {
    followAllSpaces_ = defaults_.boolean(kFollowAllSpaces);
    if (!window_) return;
    if (window_->isVisible())
        ewmh::requestAllDesktops(window_->winId(), defaults_.boolean(kFollowAllSpaces));
    else
        applyWindowHintsBeforeMapping();
}

void WindowController::resetWindow() {
    if (!window_) return;
    // A move save still pending would write the place the reset is taking back.
    frameMemory_.cancelPendingMoveSave();
    window_->setWindowOpacity(0.99);
    applyWindowLevel();
    const std::optional<QRect> button = tray_.statusButtonRect();
    const QRectF standard =
        placement::standardFrame(button ? std::optional<QRectF>(desktopspace::up(*button)) : std::nullopt,
                                 desktopspace::up(window_->geometry()));
    // Centred on an icon near the screen's edge, the standard frame would hang off the screen:
    // kept within it as the docked placement keeps the window.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.22, 1.0), QPointF(0.36, 1.0), QPointF(1.0, 1.0));
    const QRect frame = snapping_.keptOnWindowScreen(standard);
    // The slide's frames (and the level's re-show on the way) are the program's, not a place the
    // user chose: remembered, they would undo the reset of the window's place and size.
    frameMemory_.ignoreProgramSlide(animator_.slideFrame(frame, kResetWindowMs, curve), frame);
    updateWindowMask();
    // The monitor follows the setting (off after a reset), as it does everywhere else.
    setClickOutsideMonitorEnabled(defaults_.boolean(kHideOnClickOutside));
}

// ---- Detached and docked ---------------------------------------------------------------------------

void WindowController::layoutForDocking() {
    if (window_) window_->isDetached = detached_;
    // The arrow strip shows only while docked; the header follows it.
    onDockingChanged(detached_);
}

void WindowController::toggleDetach() {
    if (!window_) return;
    if (!detached_) {
        detached_ = true;
        defaults_.setValue(kWindowDetached, true);
        if (!isWindowVisible()) {
            window_->setWindowOpacity(windowOpacitySetting());
            mapAndActivate();
        }
        // It stays where it is and loses its arrow; it no longer follows the tray icon.
        tray_.stopPolling();
        layoutForDocking();
        updateWindowMask();
        onLayoutChanged();
        return;
    }
    detached_ = false;
    defaults_.setValue(kWindowDetached, false);
    layoutForDocking();
    updateWindowMask();
    const bool visible = isWindowVisible();
    // This fade takes the place of any show or hide under way, whose end would never come: the
    // window is animating until the docked one has come back.
    isAnimating_ = true;
    animator_.fade(0, visible ? kHideFadeDetachedMs : 0, chrome::easeInCurve(),
                   [self = QPointer<WindowController>(this)] {
                       if (!self || !self->window_) return;
                       self->isAnimating_ = false;
                       self->window_->hide();
                       self->defaults_.removeObject(kWindowX);
                       self->defaults_.removeObject(kWindowY);
                       self->tray_.positionWindowUnderTrayIcon();
                       self->onLayoutChanged();
                       self->showWindowAnimated();
                   });
}

void WindowController::restoreDetachedWindowState() {
    if (!window_) return;
    detached_ = true;
    layoutForDocking();
    updateWindowMask();
    onLayoutChanged();
    const double x = defaults_.doubleValue(kWindowX);
    const double y = defaults_.doubleValue(kWindowY);
    if (x != 0 || y != 0) {
        // The stored place is the window's top-left corner; one off every screen is pulled back
        // into the primary screen's usable area.
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
        QRect frame(qRound(x), qRound(y), window_->width(), window_->height());
        if (screen) {
            const placement::ScreenRects rects = desktopspace::rectsOf(*screen);
            frame = desktopspace::down(placement::clampFrameToScreen(desktopspace::up(frame), &rects));
        }
        window_->move(frame.topLeft());
    }
    window_->setWindowOpacity(windowOpacitySetting());
    mapAndActivate();
    if (tabs_) tabs_->focusActivePage();
}

void WindowController::activateAfterSnap() {
    if (!window_) return;
    window_->raise();
    window_->activateWindow();
    if (tabs_) tabs_->focusTerminalOfActiveTab();
}

// ---- Tray icon ---------------------------------------------------------------------------------------

void WindowController::statusItemClicked() {
    toggleWindow();
}

void WindowController::buildStatusItemMenu(QMenu& menu) {
    menu.addAction(qs(Loc::showHide()), this, [this] { toggleWindow(); });
    QAction* detach = menu.addAction(qs(detached_ ? Loc::reattachWindow() : Loc::detachWindow()), this,
                                     [this] { toggleDetach(); });
    detach->setCheckable(true);
    detach->setChecked(detached_);
    menu.addSeparator();
    menu.addAction(qs(Loc::newTab()), this, [this] { actions_.perform(Action::newTab); });
    menu.addSeparator();
    for (int i = 0; i < 3; ++i)
        menu.addAction(shells::offered()[i].name, this,
                       [this, i] { actions_.perform(actions::switchShell(i)); });
    menu.addSeparator();
    menu.addAction(qs(Loc::quitApp()), this, [this] { actions_.perform(Action::quit); });
}

// ---- The window's own events and the desktop's -----------------------------------------------------

void WindowController::windowDidResize() {
    updateWindowMask();
    onCenterPalette();
    onLayoutChanged();
    // A size a program asked for is never kept as the user's.
    if (isAnimating_ || !isWindowVisible() || ProgramResizeGate::isProgramSize(window_.get())) return;
    frameMemory_.windowResized();
}

void WindowController::windowDidMove() {
    updateWindowMask();
    if (isAnimating_ || !isWindowVisible() || window_->windowOpacity() <= 0) return;
    // A steady drag writes once, half a second after the last move.
    frameMemory_.windowMoved();
}

void WindowController::updateWindowMask() {
    shape_.update(!detached_, tray_.currentTrayIconScreenX());
}

void WindowController::handleScreenChange() {
    if (detached_ || !isWindowVisible()) return;
    // The screens settle first; the window moves under the tray icon's new place a moment later.
    screenChangeTimer_.start();
}

void WindowController::handleWakeFromSleep() {
    handleScreenChange();
}

// A window manager that comes up after the window was shown (a session starting both at once) takes
// a mapped window in by itself, with the hints written on it. Withdrawing and mapping it here would
// send the map while the manager is still starting, and such a manager drops it: the window is left
// alone and only looked at again, in case a map of ours came while the manager was starting. A
// window that had the keyboard gets it back once the manager keeps it (a starting manager moves the
// keyboard to none).
void WindowController::handleWindowManagerArrival() {
    if (!window_ || !window_->isVisible()) return;
    if (!window_->isActiveWindow()) return mapFollowUp_.follow();
    mapFollowUp_.follow([this] {
        if (!window_) return;
        window_->activateWindow();
        ewmh::requestActivate(window_->winId());
        if (tabs_) tabs_->focusActivePage();
    });
}

void WindowController::applicationDidResignActive() {
    DeactivationInput input;
    input.hideOnDeactivate = defaults_.boolean(settings::kHideOnDeactivate);
    input.windowVisible = isWindowVisible();
    input.pointer = QCursor::pos();
    for (const QScreen* screen : QGuiApplication::screens())
        input.screens << ScreenArea{screen->geometry(), screen->availableGeometry()};
    input.paletteShown = isPaletteShown();
    const DeactivationResponse response = respondToDeactivation(input);
    if (response.dismissPalette) onDismissPalette();
    if (response.hideWindow) hideWindowAnimated();
}
