/*
 * Draws the header's split icon as one even-odd path of thin frames, and drives its colour and
 * size with two tweens. The path is built once in the constructor from a fixed table of shapes.
 * The base class reports hover through applyHoverStyle and the split state through setActive.
 * paintContent fills the path scaled about the button's centre.
 */
#include "chrome/SplitIconButton.h"

#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QPainter>
#include <span>

namespace {

// One rectangle of the icon in icon units. A radius of 0 means square corners and a plain rect.
struct Shape {
    qreal x, y, w, h, radius;
};

// Each pane is an outer rounded rect less its inner one: a 1-pixel frame under the even-odd rule.
// Measured upwards from the bottom of the icon's square.
constexpr Shape kVertical[] = {
    {9.1667, 3.3333, 1.25, 13.3333, 0},     {2.5, 4.1667, 5.8333, 11.6667, 1.2},
    {3.5, 5.1667, 3.8333, 9.6667, 0.6},     {11.6667, 4.1667, 5.8333, 11.6667, 1.2},
    {12.6667, 5.1667, 3.8333, 9.6667, 0.6},
};
constexpr Shape kHorizontal[] = {
    {3, 8.25, 12, 1.125, 0},       {3.75, 2.25, 10.5, 5.25, 1.2}, {4.65, 3.15, 8.7, 3.45, 0.6},
    {3.75, 10.5, 10.5, 5.25, 1.2}, {4.65, 11.4, 8.7, 3.45, 0.6},
};

// The side of the square each table was measured in, used both to flip the y axis and to centre
// the icon when painting.
qreal iconSide(bool vertical) {
    return vertical ? 20 : 18;
}

} // namespace

QPainterPath SplitIconButton::buildIconPath(bool vertical) {
    QPainterPath path;
    // Each pane's inner rect lies inside its outer rect, so under the odd-even rule the overlap
    // stays unfilled and only the frame shows. The divider has nothing inside it and stays solid.
    path.setFillRule(Qt::OddEvenFill);
    const qreal side = iconSide(vertical);
    for (const Shape& s :
         vertical ? std::span<const Shape>(kVertical) : std::span<const Shape>(kHorizontal)) {
        // Flips y from the tables' bottom-up measure to Qt's top-down one. For example,
        // kVertical's divider (y 3.3333, h 13.3333, side 20) gets a top of 20 − 3.3333 − 13.3333 =
        // 3.3334.
        const QRectF r(s.x, side - s.y - s.h, s.w, s.h);
        if (s.radius > 0)
            path.addRoundedRect(r, s.radius, s.radius);
        else
            path.addRect(r);
    }
    return path;
}

SplitIconButton::SplitIconButton(bool vertical, QWidget* parent)
    : BaseHoverButton(parent), vertical_(vertical), path_(buildIconPath(vertical)),
      iconColor_(new chrome::Tween(this, QVariant::fromValue(normalIconColor()))),
      iconScale_(new chrome::Tween(this, 1.0)) {
    iconColor_->set(normalIcon());
    setBackgroundColors(UiRole::clear, UiRole::controlHover, UiRole::controlPressed);
    setCornerRadius(5);
    keepRelabelled(
        this, [this] { setAccessibleName(qs(vertical_ ? Loc::splitVertical() : Loc::splitHorizontal())); });
    // The active ink is checked against the hover background, because setActive shows that
    // background while the tab is split.
    theme::declareInk(this, normalIcon(), theme::Need::graphic);
    theme::declareInk(this, activeIcon(), theme::Need::graphic, UiRole::controlHover);
}

void SplitIconButton::setActive(bool active) {
    // A repeated call does nothing, so no fade restarts.
    if (active == isActive()) return;
    setActiveFlag(active);
    // While hovered, the hover look stays. applyHoverStyle(false) picks the active or normal ink
    // from isActive once the pointer leaves.
    if (isHovered()) return;
    iconColor_->animateTo(active ? activeIcon() : normalIcon(), kIconColorMs, chrome::easeOutCurve());
    // A duration of 0 switches the background at once, while the icon's colour fades over
    // kIconColorMs.
    animateBg(active ? hoverBg() : normalBg(), 0);
}

void SplitIconButton::applyHoverStyle(bool hovered) {
    const theme::Ink target = hovered ? hoveredIcon() : (isActive() ? activeIcon() : normalIcon());
    iconColor_->animateTo(target, kIconColorMs, chrome::easeOutCurve());
    // Grows to 1.15 on a spring curve and returns to 1.0 on a linear one.
    iconScale_->animateTo(hovered ? kHoverIconScale : 1.0, kIconScaleMs,
                          hovered ? chrome::springCurve() : chrome::linearCurve());
}

// Moves the origin to the rect's centre, scales, then steps back by half the side, so the scale is
// about the icon's centre. At side 20 and scale 1.15 the icon spans 23 pixels centred in rect.
void SplitIconButton::paintContent(QPainter& painter, const QRectF& rect) {
    const qreal side = iconSide(vertical_);
    const qreal s = iconScale_->real();
    painter.translate(rect.center());
    painter.scale(s, s);
    painter.translate(-side / 2, -side / 2);
    painter.fillPath(path_, iconColor_->color());
}
