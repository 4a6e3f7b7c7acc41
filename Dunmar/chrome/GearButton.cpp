/*
 * Draws the settings gear and animates it under the pointer. The constructor builds the gear
 * outline once and creates two tweens, one for the turn and one for the ink. applyHoverStyle sends
 * both towards the hover values, or hands a leave to resetGearToNormal. paintContent reads both
 * tweens afresh on every paint.
 */
#include "chrome/GearButton.h"

#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QPainter>
#include <cmath>
#include <numbers>

QPainterPath GearButton::buildGearPath() {
    constexpr qreal kRoot = 6.5;
    constexpr qreal kTip = 8.5;
    constexpr qreal kHalfTooth = 3.0 / 17.0;
    // kHalfTooth is half a tooth's angular width, in radians. Each tooth is a trapezoid from the
    // root circle out to the tip radius. An arc of the root circle joins it to the previous tooth.
    const QPointF centre(12, 12);
    auto at = [&](qreal radius, qreal angle) {
        return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    };
    // Six teeth 60 degrees apart, the first straight up at -π/2.
    auto toothAngle = [](int i) { return i * std::numbers::pi / 3 - std::numbers::pi / 2; };
    const QRectF rootBox(centre.x() - kRoot, centre.y() - kRoot, 2 * kRoot, 2 * kRoot);
    // Angles here run clockwise on screen, since y points down. arcTo takes degrees
    // counter-clockwise, hence the negation.
    auto degrees = [](qreal radians) { return -radians * 180.0 / std::numbers::pi; };

    QPainterPath path;
    // Odd-even filling makes the ellipse added at the end a hole.
    path.setFillRule(Qt::OddEvenFill);
    for (int i = 0; i < 6; ++i) {
        const qreal a = toothAngle(i);
        if (i == 0) {
            path.moveTo(at(kRoot, a - kHalfTooth));
        } else {
            const qreal from = toothAngle(i - 1) + kHalfTooth;
            path.arcTo(rootBox, degrees(from), degrees(a - kHalfTooth) - degrees(from));
        }
        path.lineTo(at(kTip, a - kHalfTooth));
        path.lineTo(at(kTip, a + kHalfTooth));
        path.lineTo(at(kRoot, a + kHalfTooth));
    }
    const qreal from = toothAngle(5) + kHalfTooth;
    // Adding 2π keeps the closing arc sweeping forward. From 7π/6 at the sixth tooth, it runs to
    // 3π/2 rather than back to -π/2.
    const qreal to = toothAngle(0) - kHalfTooth + 2 * std::numbers::pi;
    path.arcTo(rootBox, degrees(from), degrees(to) - degrees(from));
    path.closeSubpath();
    path.addEllipse(QRectF(8.5, 8.5, 7, 7));
    return path;
}

GearButton::GearButton(QWidget* parent)
    : BaseHoverButton(parent), path_(buildGearPath()), rotation_(new chrome::Tween(this, 0.0)),
      color_(new chrome::Tween(this, QVariant::fromValue(normalGearColor()))) {
    color_->set(normalGearInk());
    setBackgroundColors(UiRole::clear, UiRole::controlHover, UiRole::controlPressed);
    setCornerRadius(5);
    keepRelabelled(this, [this] { setAccessibleName(qs(Loc::settingsTitle())); });
    theme::declareInk(this, normalGearInk(), theme::Need::graphic);
    theme::declareInk(this, hoverGearInk(), theme::Need::graphic, UiRole::controlHover);
}

void GearButton::applyHoverStyle(bool hovered) {
    if (!hovered) {
        resetGearToNormal();
        return;
    }
    rotation_->animateTo(kHoverTurnDegrees, kTurnMs, chrome::springCurve());
    color_->animateTo(hoverGearInk(), kColorMs, chrome::easeOutCurve());
}

void GearButton::resetGearToNormal() {
    rotation_->animateTo(0.0, kResetMs, chrome::easeOutCurve());
    color_->animateTo(normalGearInk(), kColorMs, chrome::easeOutCurve());
}

void GearButton::paintContent(QPainter& painter, const QRectF& rect) {
    painter.translate(rect.center());
    // Counter-clockwise on screen, as the turn is drawn upwards.
    painter.rotate(-rotation_->real());
    // Shifting after rotating pivots the turn about the gear's own centre, (12, 12).
    painter.translate(-12, -12);
    painter.fillPath(path_, color_->color());
}
