/*
 * Paints a filled circle in shown_, which fade_ moves from the colour on screen to a new target
 * over 200 ms. The first setColor shows its colour at once, as there is nothing yet to fade from;
 * a theme change jumps straight to the target's colour in the new theme.
 */
#include "webpicker/StatusDotView.h"

#include "theme/ContrastLedger.h"
#include "theme/ThemeNotifier.h"

#include <QPainter>

StatusDotView::StatusDotView(QWidget* parent) : QWidget(parent) {
    fade_.setParent(this);
    fade_.setDuration(200);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.value<QColor>();
        update();
    });
    // Another theme shows the dot in its own colour at once.
    theme::follow(this, [this] {
        // Before any setColor there is no target to show.
        if (!set_) return;
        fade_.stop();
        shown_ = target_.color();
        update();
    });
}

void StatusDotView::setColor(const theme::Ink& ink) {
    target_ = ink;
    set_ = true;
    theme::declareInk(this, ink, theme::Need::graphic);
    const QColor color = ink.color();
    fade_.stop();
    if (!shown_.isValid()) {
        shown_ = color;
        update();
        return;
    }
    fade_.setStartValue(shown_);
    fade_.setEndValue(color);
    fade_.start();
}

void StatusDotView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shown_);
    p.drawEllipse(QRectF(rect()));
}
