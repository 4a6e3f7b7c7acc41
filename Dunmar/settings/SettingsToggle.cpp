/*
 * Draws and drives the animated on/off switch. Two tweens hold what is shown: position_ runs from
 * 0 (off) to 1 (on) and scale_ holds the hover growth, and paintEvent reads both on each frame. A
 * left press or a plain Space calls toggle, which flips on_ through setIsOn and then runs
 * onChange; setIsOn alone animates but reports nothing. Enter and leave only animate the scale.
 */
#include "settings/SettingsToggle.h"

#include "chrome/KeyStops.h"
#include "settings/SettingsAccessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Blends each RGBA channel linearly: t 0 gives a, 1 gives b, 0.5 the midpoint, so mid-slide the
// track shows a colour between off and on.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    auto lerp = [t](qreal x, qreal y) { return x + (y - x) * t; };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}
} // namespace

SettingsToggle::SettingsToggle(bool isOn, QWidget* parent)
    : QWidget(parent), on_(isOn), position_(new chrome::Tween(this, isOn ? 1.0 : 0.0)),
      scale_(new chrome::Tween(this, 1.0)) {
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
    theme::declareInk(this, UiRole::outline, theme::Need::graphic);
    theme::declareInk(this, UiRole::accentFill, theme::Need::graphic);
    setFocusPolicy(Qt::NoFocus);
    // Its name is its setting's, given by the row that shows it.
    settingsui::installAccessibility();
    keystops::markControl(this, kHeight / 2.0);
    // The tween already starts at this value, so at construction the animation shows no change.
    setIsOn(isOn);
}

QRectF SettingsToggle::switchRect() const {
    return QRectF(kMargin, kMargin, kWidth, kHeight);
}

void SettingsToggle::setIsOn(bool on) {
    on_ = on;
    position_->animateTo(on ? 1.0 : 0.0, kSlideMs, chrome::easeInOutCurve());
}

void SettingsToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = switchRect();
    const qreal s = scale_->real();
    // Scaling about the track's centre grows the switch evenly into the 2-px margin on every side.
    painter.translate(track.center());
    painter.scale(s, s);
    painter.translate(-track.center());

    const qreal t = position_->real();
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, kHeight / 2.0, kHeight / 2.0);
    painter.fillPath(trackPath, mix(offTrackColor(), onTrackColor(), t));

    // The thumb rests 2 in from either end; its shadow falls one unit below it.
    const qreal thumbX = track.left() + 2 + t * 16;
    const QRectF thumb(thumbX, track.top() + 2, 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::color(UiRole::shadow, 0.3));
    painter.drawEllipse(thumb.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(theme::color(UiRole::onAccent));
    painter.drawEllipse(thumb);
}

void SettingsToggle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    toggle();
}

void SettingsToggle::keyPressEvent(QKeyEvent* event) {
    // Only Space with no modifier, keypad aside, is taken; anything else goes on to the parent.
    if (event->key() != Qt::Key_Space || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        event->ignore();
        return;
    }
    event->accept();
    // A held Space is accepted, but its repeats do not flip the switch again.
    if (!event->isAutoRepeat()) toggle();
}

void SettingsToggle::toggle() {
    setIsOn(!on_);
    if (onChange) onChange(on_);
}

void SettingsToggle::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    scale_->animateTo(kHoverScale, kHoverMs, chrome::easeInOutCurve());
}

void SettingsToggle::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    scale_->animateTo(1.0, kHoverMs, chrome::easeInOutCurve());
}
