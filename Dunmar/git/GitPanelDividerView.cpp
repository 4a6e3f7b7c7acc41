/*
 * Draws a thin strip that the user drags to resize the panel's parts, vertical or horizontal by
 * `isVertical`. The strip sits kGrab pixels in from one edge of a wider widget, so the pointer can
 * catch it near the line. Hover, press and release fade the strip between `normalColor`,
 * `hoverColor` and `dragColor`. While the left button is held, each move reports to `onDrag` only
 * the distance since the previous event.
 */
#include "git/GitPanelDividerView.h"

#include "theme/ThemeNotifier.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

GitPanelDividerView::GitPanelDividerView(QWidget* parent) : QWidget(parent) {
    // Another theme shows the strip in its own colour at once.
    theme::follow(this, [this] { setStripColor(targetColor_, false); });
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
}

QRect GitPanelDividerView::stripRect() const {
    // A vertical strip sits kGrab pixels in from the left edge and spans the full height.
    if (isVertical) return {kGrab, 0, kStripThick, height()};
    // 5 px up from the bottom edge.
    return {0, height() - kGrab - kStripThick, width(), kStripThick};
}

void GitPanelDividerView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(stripRect(), shownColor_);
}

double GitPanelDividerView::axisPosition(const QPointF& global) const {
    // Upwards is positive for a horizontal divider, as the panel ratios count it.
    return isVertical ? global.x() : -global.y();
}

void GitPanelDividerView::setStripColor(const theme::Ink& ink, bool animated) {
    // Stops a fade still running, so that two animations never write `shownColor_` in turn.
    if (colorAnimation_) colorAnimation_->stop();
    targetColor_ = ink;
    const QColor color = ink.color();
    if (!animated) {
        shownColor_ = color;
        update();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kColorMs);
    // Starts from the colour on show, not from the old target, so an interrupted fade turns around
    // without a jump.
    animation->setStartValue(shownColor_);
    animation->setEndValue(color);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shownColor_ = v.value<QColor>();
        update();
    });
    colorAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void GitPanelDividerView::enterEvent(QEnterEvent*) {
    isHovered_ = true;
    setCursor(isVertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    // While dragging, the strip keeps the drag colour even as the pointer crosses in and out.
    if (!isDragging_) setStripColor(hoverColor, true);
}

void GitPanelDividerView::leaveEvent(QEvent*) {
    isHovered_ = false;
    if (!isDragging_) setStripColor(normalColor, true);
}

void GitPanelDividerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setCursor(isVertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    dragStart_ = axisPosition(event->globalPosition());
    isDragging_ = true;
    setStripColor(dragColor, false);
}

void GitPanelDividerView::mouseMoveEvent(QMouseEvent* event) {
    if (!isDragging_) return;
    const double position = axisPosition(event->globalPosition());
    // The step is measured from the previous move event, not from the press. On a horizontal
    // divider, moving from global y 300 to 296 gives -296 - (-300) = +4, that is 4 px upward.
    const double step = position - dragStart_;
    dragStart_ = position;
    if (onDrag) onDrag(step);
}

void GitPanelDividerView::mouseReleaseEvent(QMouseEvent* event) {
    if (!isDragging_) return;
    isDragging_ = false;
    // The pointer may have left during the drag: the colour settles on where it is now.
    isHovered_ = rect().contains(event->position().toPoint());
    setStripColor(isHovered_ ? hoverColor : normalColor, true);
}
