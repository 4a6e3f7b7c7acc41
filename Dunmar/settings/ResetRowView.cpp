/*
 * Drives the row's background through one Tween. Hover animates it, press and release set it at
 * once, and setBackground places the resting colour from outside.
 */
#include "settings/ResetRowView.h"

#include "chrome/KeyStops.h"

#include <QPainter>
#include <QPainterPath>

ResetRowView::ResetRowView(QWidget* parent)
    : QWidget(parent), bg_(new chrome::Tween(this, QVariant::fromValue(normalBg().color()))) {
    setBackground(normalBg());
    // The label reads under the pointer too.
    theme::declareInk(this, UiRole::red, theme::Need::text, hoverBg());
    setCursor(Qt::ArrowCursor);
    clicks_ = new HoverClick(this);
    clicks_->keepsOtherButtons = true;
    // While disabled the pointer does nothing, and the key-stop lambda below checks the same flag.
    clicks_->isEnabled = [this] { return !disabled_; };
    clicks_->onHover = [this](bool hovered) {
        // The resting colour is chosen when the hover changes, so a newer disabled_ shows at the
        // next change.
        const theme::Ink rest = disabled_ ? disabledBg() : normalBg();
        bg_->animateTo(hovered ? hoverBg() : rest, kHoverMs, chrome::easeInOutCurve());
    };
    clicks_->onPress = [this] { bg_->set(pressBg()); };
    // The click may rebuild the row's contents, so the resting look is set first.
    clicks_->onRelease = [this](bool) { bg_->set(isHovered() ? hoverBg() : normalBg()); };
    clicks_->onClick = [this] {
        if (onClick) onClick();
    };
    keystops::markButton(
        this,
        [this] {
            if (!disabled_ && onClick) onClick();
        },
        kCornerRadius);
}

void ResetRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // Fills with the tween's current colour, mid-animation included.
    painter.fillPath(path, bg_->color());
}
