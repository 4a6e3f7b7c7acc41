/*
 * Converts between the engine's ColorRGBA and QColor, resolves roles in the active theme's
 * palette, and implements Ink, which resolves its role again on every call.
 */
#include "theme/UiColors.h"

#include "theme/Contrast.h"
#include "theme/ThemeNotifier.h"

#include <algorithm>

namespace theme {

QColor toQColor(const ColorRGBA& c) {
    // Each channel is clamped to 0..1 before it goes to QColor, so 1.2 becomes 1.0 and -0.1
    // becomes 0.
    auto unit = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

ColorRGBA toRgba(const QColor& c) {
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

QColor color(UiRole role, qreal alpha) {
    ColorRGBA c = palette()[role];
    // The caller's alpha multiplies the role's own: a role at 0.45 asked for at 0.5 gives 0.225.
    c.a *= alpha;
    return toQColor(c);
}

QColor solid(UiRole role) {
    const UiPalette& p = palette();
    // The role is laid over the window, and the result is then forced opaque.
    ColorRGBA c = contrast::over(p[role], p[UiRole::window]);
    c.a = 1;
    return toQColor(c);
}

Ink Ink::fixed(const QColor& color) {
    Ink ink;
    ink.fixed_ = true;
    ink.value_ = color;
    return ink;
}

QColor Ink::color() const {
    // A role ink looks the palette up on every call, so it follows a theme change; a fixed ink
    // only scales its stored alpha.
    if (!fixed_) return theme::color(role_, alpha_);
    QColor c = value_;
    c.setAlphaF(float(c.alphaF() * alpha_));
    return c;
}

Ink Ink::faded(qreal alpha) const {
    Ink ink = *this;
    ink.alpha_ *= alpha;
    return ink;
}

QString Ink::describe() const {
    QString name = fixed_ ? value_.name(QColor::HexArgb) : QString::fromLatin1(uiRoleName(role_).data());
    // The suffix is added only when the alpha is not exactly 1.
    if (alpha_ != 1.0) name += QStringLiteral(" @ %1").arg(alpha_);
    return name;
}

QString css(const QColor& c) {
    // Channels are written as integers from 0 to 255 and the alpha with three decimals, e.g.
    // "rgba(255, 128, 0, 0.500)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

} // namespace theme
