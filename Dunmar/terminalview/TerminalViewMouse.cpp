// The pointer: click routing (palette, settings, hyperlinks, window drag, split panes, the selection
// or the program's mouse reports), the pointer's shape, and window activation on entry.
#include "platform/DesktopLinks.h"
#include "platform/KeyMapping.h"
#include "terminalview/MouseReport.h"
#include "terminalview/ScreenText.h"
#include "terminalview/SplitContainer.h"
#include "terminalview/TerminalPaste.h"
#include "terminalview/TerminalView.h"
#include "terminalview/TerminalViewHost.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QUrl>
#include <QWindow>

namespace {

constexpr int kEdgeZone = 10;
// The pointer entering the pane activates the window, but not right after the window was hidden
// (the pointer is often still where the user clicked to hide it).
constexpr double kActivationHoldOffSeconds = 0.5;

// The resize cursor of the window's edges at a point in window coordinates.
Qt::CursorShape edgeCursorShape(QSize window, QPoint p) {
    const bool left = p.x() < kEdgeZone;
    const bool right = p.x() >= window.width() - kEdgeZone;
    const bool bottom = p.y() >= window.height() - kEdgeZone;
    if (bottom && left) return Qt::SizeBDiagCursor;
    if (bottom && right) return Qt::SizeFDiagCursor;
    if (bottom) return Qt::SizeVerCursor;
    return Qt::SizeHorCursor;
}

bool pointerIsBlocked(const TerminalViewHost* host) {
    return host && (host->isSettingsOpen() || host->isModalOverlayShown());
}

} // namespace

// ---- Buttons -----------------------------------------------------------------------------------

void TerminalView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        // A third press within the double-click time and distance of a double click is a triple
        // click.
        const QStyleHints* hints = QGuiApplication::styleHints();
        const bool third =
            lastDoubleClick_ &&
            event->timestamp() - lastDoubleClick_->timestamp <=
                quint64(std::max(0, hints->mouseDoubleClickInterval())) &&
            (event->position() - lastDoubleClick_->position).manhattanLength() <= hints->startDragDistance();
        lastDoubleClick_.reset();
        pressLeft(event, third ? 3 : 1);
    } else {
        pressOther(event);
    }
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click; a third press arrives as a plain press again.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        lastDoubleClick_ = LastDoubleClick{event->timestamp(), event->position()};
        pressLeft(event, 2);
    } else {
        pressOther(event);
    }
}

void TerminalView::pressLeft(QMouseEvent* event, int clickCount) {
    windowDragStarted_ = false;
    if (TerminalViewHost* host = host_) {
        if (host->isCommandPaletteShown()) host->dismissCommandPalette();
        if (host->isSettingsOpen()) host->hideSettings();
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (keymap::hasCommand(mods) && openHyperlinkAt(event->position())) return;
    if (keymap::hasOption(mods)) {
        // Option-drag moves the window in every mouse mode.
        windowDragStarted_ = true;
        if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
        return;
    }
    activatePaneInSplit();
    const GridPos pos = gridPos(event->position());
    if (!terminal_->modes().tracksMouse()) {
        selection_.press(pos, clickCount);
    } else {
        reports_.button(mousereport::kLeft, pos, false);
    }
}

void TerminalView::pressOther(QMouseEvent* event) {
    int code = 0;
    if (event->button() == Qt::MiddleButton) {
        code = mousereport::kMiddle;
    } else if (event->button() == Qt::RightButton) {
        code = mousereport::kRight;
    } else {
        return;
    }
    if (terminal_->modes().tracksMouse()) {
        reports_.button(code, gridPos(event->position()), false);
        return;
    }
    // A right press opens the context menu (contextMenuEvent); a middle press pastes the X11
    // selection, as everywhere on this desktop: no paste the user asked a word about.
    if (code == mousereport::kMiddle) paste_->start(QClipboard::Selection, false);
}

void TerminalView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons.testFlag(Qt::LeftButton)) {
        // A drag: the window owns an Option gesture.
        if (keymap::hasOption(event->modifiers()) || windowDragStarted_) return;
        const MouseTracking mode = terminal_->mouseTracking();
        if (mode == MouseTracking::drags || mode == MouseTracking::allMotion) {
            reports_.motion(mousereport::kLeftDrag, gridPos(event->position()));
        } else if (mode == MouseTracking::off) {
            selection_.drag(gridPos(event->position()));
        }
        return;
    }
    if (buttons != Qt::NoButton) return;
    if (pointerIsBlocked(host_)) return;
    if (terminal_->mouseTracking() == MouseTracking::allMotion && isActiveWindow())
        reports_.motion(mousereport::kMotion, gridPos(event->position()));
    updatePointerShape(event->position());
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const GridPos pos = gridPos(event->position());
    if (event->button() == Qt::LeftButton) {
        if (windowDragStarted_) {
            windowDragStarted_ = false;
            return;
        }
        if (terminal_->modes().tracksMouse()) {
            reports_.button(mousereport::kLeft, pos, true);
        } else {
            publishSelection(selection_.release(pos));
        }
        return;
    }
    if (!terminal_->modes().tracksMouse()) return;
    if (event->button() == Qt::MiddleButton) reports_.button(mousereport::kMiddle, pos, true);
    if (event->button() == Qt::RightButton) reports_.button(mousereport::kRight, pos, true);
}

void TerminalView::activatePaneInSplit() {
    auto* container = qobject_cast<SplitContainer*>(parentWidget());
    if (!container) return;
    const bool primary = container->primaryView() == this;
    if (primary == container->activePaneIsPrimary()) return;
    setFocus(Qt::MouseFocusReason);
    container->setActivePane(primary);
    if (container->onFocusChanged) container->onFocusChanged(this);
}

// ---- Hyperlinks --------------------------------------------------------------------------------

QString TerminalView::hyperlinkAt(QPointF point) const {
    const GridPos pos = gridPos(point);
    const Cell cell =
        screentext::cellAt(*terminal_, pos.row, pos.col, std::int64_t(terminal_->scrollback().size()));
    const std::string_view link = terminal_->hyperlinkOf(cell);
    return QString::fromUtf8(link.data(), qsizetype(link.size()));
}

bool TerminalView::openHyperlinkAt(QPointF point) {
    const QString link = hyperlinkAt(point);
    if (link.isEmpty()) return false;
    // Only links a program set (OSC 8), and only to the web or to mail (without files to attach): a
    // link to a local program or file is not something a click in a terminal should start.
    return desktoplinks::open(QUrl(link, QUrl::StrictMode));
}

// ---- Pointer shape and entry -------------------------------------------------------------------

bool TerminalView::isInEdgeZone(QPoint viewPos) const {
    const QWidget* win = window();
    const QPoint p = mapTo(win, viewPos);
    return p.x() < kEdgeZone || p.x() >= win->width() - kEdgeZone || p.y() >= win->height() - kEdgeZone;
}

void TerminalView::updatePointerShape(QPointF point) {
    const TerminalViewHost* host = host_;
    if (host && host->versionButtonContains(mapToGlobal(point).toPoint())) return;
    if (isInEdgeZone(point.toPoint())) {
        setCursor(edgeCursorShape(window()->size(), mapTo(window(), point.toPoint())));
        return;
    }
    setCursor(hyperlinkAt(point).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

void TerminalView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    TerminalViewHost* host = host_;
    if (pointerIsBlocked(host)) return;
    QWidget* win = window();
    if (!win->isActiveWindow()) {
        const std::optional<double> sinceHide = host ? host->secondsSinceLastHide() : std::nullopt;
        if (!sinceHide || *sinceHide > kActivationHoldOffSeconds) {
            win->raise();
            win->activateWindow();
        }
    }
    const QPoint p = event->position().toPoint();
    setCursor(isInEdgeZone(p) ? edgeCursorShape(win->size(), mapTo(win, p)) : Qt::IBeamCursor);
}

void TerminalView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
    if (host_) host_->handleBorderHover(false);
}
