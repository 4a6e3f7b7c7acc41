/*
 * Maps a real value to a knob position and back through valueAt and positionOf. Both use the same
 * travel, the width less one knob diameter, so the knob never leaves the widget. Pointer input
 * goes press, move, release through dragTo, which announces each changed value, and the release
 * adds released(). Keys and moveByUser clamp and announce both signals at once, while setValue
 * stays silent.
 */
#include "settings/MiniSlider.h"

#include "chrome/ChromeStyle.h"
#include "chrome/KeyStops.h"
#include "settings/SettingsAccessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>

// A reversed range collapses to just the minimum. value_ starts at the minimum so that setValue
// clamps against a valid range; for example, (0, 1, 1.5) starts at 1.
MiniSlider::MiniSlider(double minimum, double maximum, double value, QWidget* parent)
    : QWidget(parent), min_(minimum), max_(std::max(minimum, maximum)), value_(minimum) {
    setValue(value);
    setFixedHeight(kHeight);
    setCursor(Qt::ArrowCursor);
    theme::declareInk(this, UiRole::outline, theme::Need::graphic);
    theme::declareInk(this, UiRole::accentFill, theme::Need::graphic);
    setFocusPolicy(Qt::NoFocus);
    // An arrow moves a twentieth of the range: 5 on 0 to 100, and 25 for Page Up. A zero range
    // gives a step of 0.
    step_ = (max_ - min_) / 20;
    settingsui::installAccessibility();
    keystops::markControl(this, kHeight / 2.0);
}

void MiniSlider::setValue(double value) {
    value_ = std::clamp(value, min_, max_);
    update();
}

// Example with width 120: the radius of 5.5 leaves 109 of travel, so x 60 gives t 0.5, the middle
// of the range. Any x beyond either end clamps to that end.
double MiniSlider::valueAt(qreal x) const {
    const qreal r = kKnobDiameter / 2;
    const qreal travel = width() - 2 * r;
    if (travel <= 0 || max_ <= min_) return min_;
    const qreal t = std::clamp((x - r) / travel, 0.0, 1.0);
    return min_ + t * (max_ - min_);
}

qreal MiniSlider::positionOf(double value) const {
    const qreal r = kKnobDiameter / 2;
    const qreal travel = std::max<qreal>(0, width() - 2 * r);
    const qreal t = max_ > min_ ? (std::clamp(value, min_, max_) - min_) / (max_ - min_) : 0;
    return r + t * travel;
}

void MiniSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal cy = height() / 2.0;
    const qreal r = kKnobDiameter / 2;
    const qreal knobX = positionOf(value_);

    // The track runs between the two extremes of the knob centre. The accent part covers it from
    // the left up to the knob centre, so it has zero width at the minimum.
    const QRectF track(r, cy - 1.5, std::max<qreal>(0, width() - 2 * r), 3);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, 1.5, 1.5);
    // The track is the control's only edge: it takes the outline's contrast.
    painter.fillPath(trackPath, theme::color(UiRole::outline));
    QPainterPath filled;
    filled.addRoundedRect(QRectF(track.left(), track.top(), knobX - track.left(), track.height()), 1.5, 1.5);
    painter.fillPath(filled, theme::color(UiRole::accentFill));

    const QRectF knob(knobX - r, cy - r, kKnobDiameter, kKnobDiameter);
    painter.setPen(Qt::NoPen);
    // The shadow sits 0.8 px below the knob, and the knob turns slightly translucent while
    // dragged.
    painter.setBrush(theme::color(UiRole::shadow, 0.4));
    painter.drawEllipse(knob.translated(0, 0.8));
    painter.setBrush(theme::color(UiRole::onAccent, dragging_ ? 0.9 : 1.0));
    painter.setPen(QPen(theme::color(UiRole::outline), 1));
    painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
}

// Announces only a real change, so pointer moves within one value emit nothing. Emitting
// released() is left to the caller.
void MiniSlider::dragTo(qreal x) {
    const double next = valueAt(x);
    if (next == value_) return;
    value_ = next;
    update();
    emit valueChanged(value_);
}

void MiniSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    dragging_ = true;
    dragTo(event->position().x());
    update();
}

void MiniSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        event->ignore();
        return;
    }
    event->accept();
    dragTo(event->position().x());
}

void MiniSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // The release position is applied before released(), so listeners see the final value.
    dragTo(event->position().x());
    dragging_ = false;
    update();
    emit released();
}

void MiniSlider::keyPressEvent(QKeyEvent* event) {
    double next = value_;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        next -= step_;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        next += step_;
        break;
    case Qt::Key_PageDown:
        next -= 5 * step_;
        break;
    case Qt::Key_PageUp:
        next += 5 * step_;
        break;
    case Qt::Key_Home:
        next = min_;
        break;
    case Qt::Key_End:
        next = max_;
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
    // Unhandled keys were ignored above so they reach the parent. Right at the maximum clamps to
    // the same value, and moveByUser then emits nothing.
    moveByUser(next);
}

void MiniSlider::moveByUser(double value) {
    const double next = std::clamp(value, min_, max_);
    if (next == value_) return;
    value_ = next;
    update();
    emit valueChanged(value_);
    emit released();
}

void MiniSlider::wheelEvent(QWheelEvent* event) {
    // The wheel scrolls the panel, not the value.
    event->ignore();
}
