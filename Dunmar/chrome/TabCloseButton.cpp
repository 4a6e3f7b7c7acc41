/*
 * A tab's close cross is two 1.5-pixel diagonals drawn 4 pixels in from the content rect. They use
 * the icon ink at rest and the on-danger ink over the danger fill while hovered. Pressing fades
 * the whole button to half alpha instead of changing its background.
 */
#include "chrome/TabCloseButton.h"

#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QPainter>

TabCloseButton::TabCloseButton(QWidget* parent) : BaseHoverButton(parent) {
    setBackgroundColors(UiRole::sheet, UiRole::dangerFill, UiRole::dangerFill);
    setCornerRadius(4);
    keepRelabelled(this, [this] { setAccessibleName(qs(Loc::closeTab())); });
    theme::declareInk(this, UiRole::icon, theme::Need::graphic, UiRole::sheet);
    theme::declareInk(this, UiRole::onDanger, theme::Need::graphic, UiRole::dangerFill);
}

// Only asks for a repaint, because paintContent reads the hover state itself.
void TabCloseButton::applyHoverStyle(bool) {
    update();
}

void TabCloseButton::paintContent(QPainter& painter, const QRectF& rect) {
    // In a 16-pixel square the cross spans 8 by 8.
    const QRectF r = rect.adjusted(4, 4, -4, -4);
    QPen pen(theme::color(isHovered() ? UiRole::onDanger : UiRole::icon), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
}

void TabCloseButton::showPressed() {
    animateAlpha(0.5, kPressFadeMs);
}

void TabCloseButton::showReleased(bool) {
    animateAlpha(1.0, kReleaseFadeMs);
    // Returns to the hover or normal background, whichever matches where the pointer is now.
    animateBg(isHovered() ? hoverBg() : normalBg(), kReleaseBgMs);
}
