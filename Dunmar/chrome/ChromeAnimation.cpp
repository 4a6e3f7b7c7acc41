/*
 * Provides the chrome's easing curves as cubic Béziers, the `Tween` value animator, and fades of
 * whole widgets. A `Tween` drives one QVariantAnimation and keeps `current_` (drawn now) and
 * `target_` (where it settles). Each step repaints the owner and calls `onStep`. A tween animated
 * to an ink subscribes once to theme changes and then jumps to the ink's new colour. Animating or
 * setting it to a plain value clears `ink_`, so later theme changes leave it alone. Fades go
 * through a QGraphicsOpacityEffect, driven by a child animation tagged by object name so that a
 * new fade can find and replace a running one.
 */
#include "chrome/ChromeAnimation.h"

#include "theme/ThemeNotifier.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace chrome {
namespace {

QEasingCurve bezier(qreal x1, qreal y1, qreal x2, qreal y2) {
    // The curve runs from (0,0) to (1,1), with the two given points as control points.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

constexpr const char* kFadeName = "chromeFade";

} // namespace

QEasingCurve springCurve() {
    // A first control point with y 1.56 carries the curve past 1 before it settles, which gives
    // the overshoot.
    return bezier(0.34, 1.56, 0.64, 1.0);
}
QEasingCurve easeOutCurve() {
    return bezier(0.0, 0.0, 0.58, 1.0);
}
QEasingCurve easeInCurve() {
    return bezier(0.42, 0.0, 1.0, 1.0);
}
QEasingCurve easeInOutCurve() {
    return bezier(0.42, 0.0, 0.58, 1.0);
}
QEasingCurve linearCurve() {
    return QEasingCurve(QEasingCurve::Linear);
}

Tween::Tween(QWidget* owner, const QVariant& initial)
    : QObject(owner), owner_(owner), animation_(new QVariantAnimation(this)), current_(initial),
      target_(initial) {
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The animation reports its start value when it starts; anything else is a real step.
        current_ = v;
        if (owner_) owner_->update();
        if (onStep) onStep();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        // On finishing, the value lands exactly on the target, whatever the last reported step
        // was.
        current_ = target_;
        if (owner_) owner_->update();
        if (onStep) onStep();
    });
}

void Tween::animateTo(const QVariant& target, int durationMs, const QEasingCurve& curve) {
    // A plain value ends any ink following, so a theme change will not overwrite it.
    ink_.reset();
    run(target, durationMs, curve);
}

void Tween::set(const QVariant& value) {
    ink_.reset();
    show(value);
}

void Tween::animateTo(const theme::Ink& target, int durationMs, const QEasingCurve& curve) {
    // The theme subscription is made only once per tween. Its callback checks `ink_`, since a
    // later plain value clears it.
    if (!following_) {
        following_ = true;
        theme::follow(this, [this] {
            if (ink_) show(QVariant::fromValue(ink_->color()));
        });
    }
    ink_ = target;
    run(QVariant::fromValue(target.color()), durationMs, curve);
}

void Tween::set(const theme::Ink& value) {
    // A zero duration makes `run` show the colour at once, while still registering the theme
    // following.
    animateTo(value, 0, linearCurve());
}

void Tween::run(const QVariant& target, int durationMs, const QEasingCurve& curve) {
    // Stopping first keeps a running animation from writing over `current_` after the target
    // changes.
    animation_->stop();
    target_ = target;
    // With no duration, or a target equal to the shown value, no animation starts and the value
    // shows at once.
    if (durationMs <= 0 || current_ == target) {
        show(target);
        return;
    }
    // It starts from the value drawn now, so an interrupted animation carries on from where it
    // stood.
    animation_->setStartValue(current_);
    animation_->setEndValue(target);
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(curve);
    animation_->start();
}

void Tween::show(const QVariant& value) {
    animation_->stop();
    target_ = value;
    current_ = value;
    if (owner_) owner_->update();
    if (onStep) onStep();
}

void setWidgetAlpha(QWidget* widget, qreal alpha) {
    if (!widget) return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (alpha >= 1.0) {
        // Full opacity draws straight, without the effect's offscreen pass.
        if (effect) widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

qreal widgetAlpha(const QWidget* widget) {
    if (!widget) return 1.0;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void fadeWidget(QWidget* widget, qreal to, int durationMs, const QEasingCurve& curve,
                std::function<void()> done) {
    if (!widget) return;
    // Deleting the running fade drops its connections, so its `done` does not run. A stopped
    // animation does not emit finished.
    if (auto* running = widget->findChild<QVariantAnimation*>(kFadeName, Qt::FindDirectChildrenOnly)) {
        running->stop();
        delete running;
    }
    // The fade starts from the present opacity, so a replaced fade carries on without a jump.
    const qreal from = widgetAlpha(widget);
    // With no duration, the opacity is set and `done` runs before this returns.
    if (durationMs <= 0) {
        setWidgetAlpha(widget, to);
        if (done) done();
        return;
    }
    auto* fade = new QVariantAnimation(widget);
    fade->setObjectName(kFadeName);
    fade->setStartValue(from);
    fade->setEndValue(to);
    fade->setDuration(durationMs);
    fade->setEasingCurve(curve);
    QPointer<QWidget> guard(widget);
    QObject::connect(fade, &QVariantAnimation::valueChanged, widget,
                     [guard](const QVariant& v) { setWidgetAlpha(guard, v.toReal()); });
    // Lands on the exact target. `deleteLater` is used because the fade is still inside its own
    // signal.
    QObject::connect(fade, &QVariantAnimation::finished, widget, [guard, fade, to, done] {
        setWidgetAlpha(guard, to);
        fade->deleteLater();
        if (done) done();
    });
    fade->start();
}

} // namespace chrome
