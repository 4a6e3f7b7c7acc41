/*
 * Implements the chrome's hover button. A HoverClick reports hover, press, release and click, and
 * these drive three tweens for the background ink, the scale and the opacity. `paintEvent` draws
 * from the tweens' current values each frame. The active flag turns the rest background into the
 * hover ink, so leaving the button or releasing outside it settles on that ink. A button that
 * grows as a whole sits inside a margin around its asked frame: `setFrame`, `frame` and
 * `contentRect` all add or remove the same `growthMargin`.
 */
#include "chrome/BaseHoverButton.h"

#include "chrome/ChromeAccessibility.h"
#include "chrome/KeyStops.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

BaseHoverButton::BaseHoverButton(QWidget* parent)
    : QWidget(parent), bg_(new chrome::Tween(this, QVariant::fromValue(chrome::clear()))),
      scale_(new chrome::Tween(this, 1.0)), alpha_(new chrome::Tween(this, 1.0)) {
    clicks_ = new HoverClick(this);
    // Hits are tested against the rect without the growth margin, so the spare room around a
    // growing button does not react to the pointer.
    clicks_->hitArea = [this] { return contentRect(); };
    clicks_->onHover = [this](bool hovered) { showHovered(hovered); };
    clicks_->onPress = [this] { showPressed(); };
    clicks_->onRelease = [this](bool clicks) { showReleased(clicks); };
    clicks_->onClick = [this] {
        if (onClick) onClick();
    };
    chrome::installButtonAccessibility();
    // In a question or a panel that has the keyboard, the keys reach it and press it as a click.
    keystops::markButton(this, [this] {
        if (onClick) onClick();
    });
    setCursor(Qt::ArrowCursor);
    // Hover comes from `clicks_`, not from Qt's hover events.
    setAttribute(Qt::WA_Hover, false);
    setFocusPolicy(Qt::NoFocus);
}

void BaseHoverButton::setHoverScale(qreal scale) {
    // The asked frame is read before the scale changes, because `growthMargin` depends on
    // `hoverScale_`. For example, a whole-growing button with frame 0,0 30×22 that goes from 1.0
    // to 1.08 gets the geometry -2,-2 34×26.
    const QRect asked = frame();
    hoverScale_ = scale;
    if (!asked.isEmpty()) setFrame(asked);
}

void BaseHoverButton::setBackgroundColors(const theme::Ink& normal, const theme::Ink& hover,
                                          const theme::Ink& press) {
    normalBg_ = normal;
    hoverBg_ = hover;
    pressBg_ = press;
    // The new inks show at once, at the rest ink, which is the hover ink while the button is
    // active.
    bg_->set(restBackground());
}

void BaseHoverButton::setCornerRadius(qreal radius) {
    radius_ = radius;
    update();
}

void BaseHoverButton::setActive(bool active) {
    active_ = active;
    // Under the pointer the hover look already shows; it settles on leaving.
    if (isHovered()) return;
    animateBg(active ? hoverBg_ : normalBg_, kActiveBgMs);
    applyHoverStyle(active);
}

void BaseHoverButton::animateBg(const theme::Ink& to, int durationMs) {
    bg_->animateTo(to, durationMs, chrome::easeOutCurve());
}

int BaseHoverButton::growthMargin() const {
    // Room is kept only when the whole button grows past its size. A scale at or below 1.0, or one
    // that grows only the content, stays within the frame.
    if (scalableLayer() != ScaleTarget::whole || hoverScale_ <= 1.0) return 0;
    return 2;
}

void BaseHoverButton::setFrame(const QRect& frame) {
    const int m = growthMargin();
    setGeometry(frame.adjusted(-m, -m, m, m));
}

QRect BaseHoverButton::frame() const {
    const int m = growthMargin();
    return geometry().adjusted(m, m, -m, -m);
}

QRectF BaseHoverButton::contentRect() const {
    const int m = growthMargin();
    return QRectF(rect()).adjusted(m, m, -m, -m);
}

void BaseHoverButton::animateScale(qreal to, bool spring) {
    scale_->animateTo(to, spring ? kGrowMs : kShrinkMs,
                      spring ? chrome::springCurve() : chrome::easeOutCurve());
}

void BaseHoverButton::paintBackground(QPainter& painter, const QRectF& rect) {
    const QColor color = bg_->color();
    // A fully transparent ink draws nothing, so no path is filled.
    if (color.alpha() == 0) return;
    QPainterPath path;
    path.addRoundedRect(rect, radius_, radius_);
    painter.fillPath(path, color);
}

void BaseHoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alpha_->real());
    const QRectF r = contentRect();
    const qreal s = scale_->real();
    const ScaleTarget target = scalableLayer();
    // Scales about the centre of the content rect. It is skipped when the scale is within 1e-6 of
    // 1.
    auto scaleAboutCentre = [&] {
        if (std::abs(s - 1.0) < 1e-6) return;
        painter.translate(r.center());
        painter.scale(s, s);
        painter.translate(-r.center());
    };
    // For `whole` the transform comes before the background, so both grow. For `content` it comes
    // after, so only the title or symbol grows.
    if (target == ScaleTarget::whole) scaleAboutCentre();
    paintBackground(painter, r);
    if (target == ScaleTarget::content) scaleAboutCentre();
    paintContent(painter, r);
}

void BaseHoverButton::showHovered(bool hovered) {
    animateBg(hovered ? hoverBg_ : restBackground(), hovered ? kHoverBgMs : kLeaveBgMs);
    applyHoverStyle(hovered);
    // Growth springs in over `kGrowMs` and eases back over `kShrinkMs`. A `none` layer never
    // animates its scale.
    if (hoverScale_ != 1.0 && scalableLayer() != ScaleTarget::none)
        animateScale(hovered ? hoverScale_ : 1.0, hovered);
}

void BaseHoverButton::showPressed() {
    animateBg(pressBg_, kPressBgMs);
}

void BaseHoverButton::showReleased(bool clicks) {
    // A release outside goes back to the rest ink and the unhovered style. A release inside goes
    // back to the hover ink, since the pointer is still over the button.
    if (!clicks) {
        animateBg(restBackground(), kLeaveBgMs);
        applyHoverStyle(false);
        return;
    }
    animateBg(hoverBg_, kReleaseBgMs);
}
