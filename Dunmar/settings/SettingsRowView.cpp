/*
 * Paints a settings row as a rounded rectangle filled by a colour tween that starts at the normal
 * colour. Pointer enter and leave animate that fill toward the hover or normal colour, and fade
 * any hover control to a slightly lower or full opacity.
 */
#include "settings/SettingsRowView.h"

#include <QPainter>
#include <QPainterPath>

SettingsRowView::SettingsRowView(QWidget* parent)
    : QWidget(parent), bg_(new chrome::Tween(this, QVariant::fromValue(normalBg().color()))) {
    bg_->set(normalBg());
    theme::declareSurface(this, normalBg());
    setCursor(Qt::ArrowCursor);
}

void SettingsRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, bg_->color());
}

void SettingsRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The flag changes before the animation starts, so isHovered() follows the pointer while the
    // colour is still moving.
    hovered_ = true;
    bg_->animateTo(hoverBg(), kEnterMs, chrome::easeInOutCurve());
    if (hoverControl_)
        chrome::fadeWidget(hoverControl_, kHoveredControlAlpha, kEnterMs, chrome::easeInOutCurve());
}

void SettingsRowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    bg_->animateTo(normalBg(), kLeaveMs, chrome::easeInOutCurve());
    if (hoverControl_) chrome::fadeWidget(hoverControl_, 1.0, kLeaveMs, chrome::easeInOutCurve());
}
