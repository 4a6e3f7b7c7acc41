#include "settings/ResetRowView.h"

#include <QPainter>
#include <QPainterPath>

ResetRowView::ResetRowView(QWidget* parent)
    : QWidget(parent), bg_(new chrome::Tween(this, QVariant::fromValue(normalBg()))) {
    setCursor(Qt::ArrowCursor);
    clicks_ = new HoverClick(this);
    clicks_->keepsOtherButtons = true;
    clicks_->isEnabled = [this] { return !disabled_; };
    clicks_->onHover = [this](bool hovered) {
        const QColor rest = disabled_ ? disabledBg() : normalBg();
        bg_->animateTo(QVariant::fromValue(hovered ? hoverBg() : rest), kHoverMs, chrome::easeInOutCurve());
    };
    clicks_->onPress = [this] { bg_->set(QVariant::fromValue(pressBg())); };
    // The click may rebuild the row's contents, so the resting look is set first.
    clicks_->onRelease = [this](bool) { bg_->set(QVariant::fromValue(isHovered() ? hoverBg() : normalBg())); };
    clicks_->onClick = [this] {
        if (onClick) onClick();
    };
}

void ResetRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, bg_->color());
}
