/*
 * Draws a power symbol for the quit button and animates it on hover. A colour tween moves the
 * strokes between the normal and hover inks, and a chain of number animations moves the stem up
 * and down through setStemOffset. Each paint reads the tween's current colour and the current stem
 * offset.
 */
#include "chrome/QuitButton.h"

#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QPainter>
#include <QPainterPath>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <cmath>

QuitButton::QuitButton(QWidget* parent)
    : BaseHoverButton(parent), color_(new chrome::Tween(this, QVariant::fromValue(normalStrokeColor()))) {
    color_->set(normalStroke());
    setBackgroundColors(UiRole::clear, theme::Ink(UiRole::red, 0.12), theme::Ink(UiRole::red, 0.25));
    setCornerRadius(5);
    keepRelabelled(this, [this] { setAccessibleName(qs(Loc::quitApp())); });
    theme::declareInk(this, normalStroke(), theme::Need::graphic);
    theme::declareInk(this, hoverStroke(), theme::Need::graphic, theme::Ink(UiRole::red, 0.12));
}

void QuitButton::setStemOffset(qreal offset) {
    stemOffset_ = offset;
    update();
}

void QuitButton::applyHoverStyle(bool hovered) {
    color_->animateTo(hovered ? hoverStroke() : normalStroke(), kColorMs, chrome::easeOutCurve());
    // A drop or settle still running would keep writing the offset against the new one, so it is
    // stopped and let go first.
    if (stemAnimation_) {
        stemAnimation_->stop();
        stemAnimation_->deleteLater();
        stemAnimation_ = nullptr;
    }
    auto step = [this](qreal from, qreal to, int ms, const QEasingCurve& curve) {
        // Made without a parent: the sequential group takes ownership when the animation is added
        // to it, and the single settle animation gets this button as its parent below.
        auto* a = new QVariantAnimation;
        a->setStartValue(from);
        a->setEndValue(to);
        a->setDuration(ms);
        a->setEasingCurve(curve);
        connect(a, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setStemOffset(v.toReal()); });
        return a;
    };
    if (hovered) {
        // Drop, spring back above the rest position, then settle; the stem's rest place never moves.
        auto* group = new QSequentialAnimationGroup(this);
        const QEasingCurve curves[3] = {chrome::springCurve(), chrome::springCurve(), chrome::easeOutCurve()};
        for (int i = 0; i < 3; ++i) {
            // Rounded at the key times, so that the legs add up to the whole.
            const int ms = static_cast<int>(std::lround(kDropKeyTimes[i + 1] * kDropMs)) -
                           static_cast<int>(std::lround(kDropKeyTimes[i] * kDropMs));
            group->addAnimation(step(kDropOffsets[i], kDropOffsets[i + 1], ms, curves[i]));
        }
        stemAnimation_ = group;
    } else {
        // The stem returns from wherever a drop left it, which may be mid-bounce, straight to
        // rest.
        auto* back = step(stemOffset_, 0.0, kSettleMs, chrome::linearCurve());
        back->setParent(this);
        stemAnimation_ = back;
    }
    // Every run ends with the stem exactly at rest, even if the last value the animation reported
    // was not 0.
    connect(stemAnimation_, &QAbstractAnimation::finished, this, [this] { setStemOffset(0); });
    stemAnimation_->start();
}

void QuitButton::paintContent(QPainter& painter, const QRectF& rect) {
    // The symbol is laid out in a 24 by 24 box centred on the content rect.
    painter.translate(rect.center() - QPointF(12, 12));
    QPen pen(color_->color(), 1.8);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The ring leaves an 80-degree gap at the top for the stem.
    QPainterPath arc;
    const QRectF box(6, 6, 12, 12);
    // Qt measures angles counter-clockwise from three o'clock, so starting at 50° and going 280°
    // clockwise ends at 130°, leaving the gap between 50° and 130°.
    arc.arcMoveTo(box, 50);
    arc.arcTo(box, 50, -280);
    painter.drawPath(arc);
    // Top-down: the stem runs from above the ring's gap to the centre.
    painter.drawLine(QPointF(12, 5 + stemOffset_), QPointF(12, 12 + stemOffset_));
}
