#include "chrome/TabCloseButton.h"

#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QPainter>

TabCloseButton::TabCloseButton(QWidget* parent) : BaseHoverButton(parent) {
    setBackgroundColors(chrome::white(0.12, 0.95), chrome::rgb(0.8, 0.2, 0.2, 0.9),
                        chrome::rgb(0.8, 0.2, 0.2, 0.9));
    setCornerRadius(4);
    keepRelabelled(this, [this] { setAccessibleName(qs(Loc::closeTab())); });
}

void TabCloseButton::applyHoverStyle(bool) {
    update();
}

void TabCloseButton::paintContent(QPainter& painter, const QRectF& rect) {
    const QRectF r = rect.adjusted(4, 4, -4, -4);
    QPen pen(isHovered() ? chrome::white(1.0, 0.95) : chrome::white(0.6), 1.5);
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
    animateBg(isHovered() ? hoverBgColor() : normalBgColor(), kReleaseBgMs);
}
