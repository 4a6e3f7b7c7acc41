/*
 * Opens one `AIUsagePopover` in the content view above the footer badge, and passes the manager's
 * results on to the badge and any open popover. `toggleUsagePopover` creates the popover, fills it
 * from the manager and installs an application-wide event filter. `closePopover` hides the
 * popover, schedules its deletion and removes the filter. `eventFilter` closes the popover when
 * the badge is hidden or on a left or right press outside both popover and badge.
 */
#include "aiusage/AIUsagePopoverController.h"

#include "aiusage/AIUsageBadge.h"
#include "aiusage/AIUsageManager.h"
#include "aiusage/AIUsagePopover.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>

AIUsagePopoverController::AIUsagePopoverController(AIUsageManager& manager, QObject* parent)
    : QObject(parent), manager_(manager) {}

AIUsagePopoverController::~AIUsagePopoverController() {
    // The application-wide filter is removed only while it is installed.
    if (monitoring_) qApp->removeEventFilter(this);
}

void AIUsagePopoverController::attach(QWidget* contentView, AIUsageBadge* badge) {
    contentView_ = contentView;
    // The filter moves from any former badge to the new one, so a replaced badge no longer reaches
    // `eventFilter`.
    if (badge_) badge_->removeEventFilter(this);
    badge_ = badge;
    badgeWidget_ = badge;
    // A badge switched off takes its popover with it.
    if (badge_) badge_->installEventFilter(this);
}

// Example: a middle of 100 in a view 800 wide gives 100 − 110 = −10, raised to 8; the cap is 572,
// so the result is 8. In a view 200 wide the cap is −28, and `min` applied last makes it win.
int AIUsagePopoverController::popoverX(double badgeMiddle, double contentWidth) {
    const double x = std::min(std::max(badgeMiddle - AIUsagePopover::kWidth / 2.0, double(kEdgeGap)),
                              contentWidth - AIUsagePopover::kWidth - kEdgeGap);
    return int(std::lround(x));
}

void AIUsagePopoverController::toggleUsagePopover() {
    if (popover_) {
        closePopover();
        return;
    }
    if (!contentView_ || !badge_) return;
    // The badge's top-centre point, in content-view coordinates.
    const QPoint mid = badge_->mapTo(contentView_, QPoint(badge_->width() / 2, 0));
    const int x = popoverX(mid.x(), contentView_->width());
    auto* popover = new AIUsagePopover(contentView_);
    // The 200 is a provisional height. Its bottom lands at `kBottomGap` above the content's
    // bottom, and `update` then keeps that bottom edge and sets the real height, so the geometry
    // must come first.
    popover->setGeometry(x, contentView_->height() - kBottomGap - 200, AIUsagePopover::kWidth, 200);
    popover->update(manager_.latestData(), manager_.lastStatusCode(), manager_.lastFailure());
    // The refresh does nothing once the manager is destroyed, even if the popover still lives.
    const QPointer<AIUsageManager> manager(&manager_);
    popover->onRefresh = [manager] {
        if (manager) manager->fetchUsage(true);
    };
    popover->show();
    popover->raise();
    popover_ = popover;
    if (!monitoring_) {
        qApp->installEventFilter(this);
        monitoring_ = true;
    }
}

void AIUsagePopoverController::closePopover() {
    if (popover_) {
        popover_->hide();
        // Deleted once control returns to the event loop, not during the event or filter call now
        // running.
        popover_->deleteLater();
    }
    popover_ = nullptr;
    if (monitoring_) {
        qApp->removeEventFilter(this);
        monitoring_ = false;
    }
}

void AIUsagePopoverController::publish(const std::optional<AIUsageData>& data) {
    if (badge_) badge_->update(data);
    if (popover_) {
        popover_->update(data, manager_.lastStatusCode(), manager_.lastFailure());
        // Re-enables the refresh button that a click disabled.
        popover_->setRefreshDone();
    }
}

void AIUsagePopoverController::publishFailure() {
    if (!popover_) return;
    popover_->update(manager_.latestData(), manager_.lastStatusCode(), manager_.lastFailure());
    popover_->setRefreshDone();
}

bool AIUsagePopoverController::eventFilter(QObject* watched, QEvent* event) {
    // Hidden by its switch: HideToParent comes even while the window itself is not on show.
    // The badge is compared as the widget it is: a Hide also comes while it is being destroyed, when it
    // is no longer an AIUsageBadge.
    if (watched == badgeWidget_.data() &&
        (event->type() == QEvent::Hide || event->type() == QEvent::HideToParent) && popover_)
        closePopover();
    // Only mouse presses on widgets are looked at while a popover is open.
    if (!popover_ || event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    // The point is mapped into each widget, so nesting and window position play no part.
    const auto inside = [&global](QWidget* w) {
        return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(global));
    };
    // The click still goes on to what it was for, the badge included (whose own click toggles).
    if (!inside(popover_) && !inside(badge_)) closePopover();
    // Always passed on: the filter only watches.
    return false;
}
