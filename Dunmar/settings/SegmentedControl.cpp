/*
 * Lays the labels out as adjacent segments inside a one-pixel border, each as wide as its text
 * plus padding. segmentRect, sizeHint, painting and hit testing all derive from segmentWidth, so
 * they agree. The size is fixed from the labels at construction. Mouse presses and arrow keys both
 * select and emit segmentClicked, while setSelectedSegment selects silently.
 */
#include "settings/SegmentedControl.h"

#include "chrome/ChromeStyle.h"
#include "chrome/KeyStops.h"
#include "settings/SettingsAccessibility.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

SegmentedControl::SegmentedControl(const QStringList& labels, int selected, QWidget* parent)
    : QWidget(parent), labels_(labels), selected_(-1), font_(chrome::monoFont(9, QFont::Medium)) {
    setSelectedSegment(selected);
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
    theme::declareInk(this, UiRole::secondaryText, theme::Need::text, UiRole::control);
    theme::declareInk(this, UiRole::onAccent, theme::Need::text, UiRole::accentFill);
    theme::declareInk(this, UiRole::outline, theme::Need::graphic);
    setFocusPolicy(Qt::NoFocus);
    settingsui::installAccessibility();
    keystops::markControl(this, 5);
}

void SegmentedControl::setSelectedSegment(int index) {
    selected_ = (index >= 0 && index < segmentCount()) ? index : -1;
    update();
}

qreal SegmentedControl::segmentWidth(int index) const {
    // Measured with font_, the same font paintEvent draws with, so each label fits its segment.
    return std::ceil(QFontMetricsF(font_).horizontalAdvance(labels_.at(index))) + 2 * kSegmentPadding;
}

// Segments start after the one-pixel border and fill the height less that border. For example,
// widths 40 and 50 put segment 1 at x 41.
QRectF SegmentedControl::segmentRect(int index) const {
    qreal x = 1;
    for (int i = 0; i < index; ++i) x += segmentWidth(i);
    return QRectF(x, 1, segmentWidth(index), height() - 2);
}

QSize SegmentedControl::sizeHint() const {
    // The two pixels are the border on both sides.
    qreal width = 2;
    for (int i = 0; i < segmentCount(); ++i) width += segmentWidth(i);
    return QSize(static_cast<int>(std::ceil(width)), kHeight);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(outer, 5, 5);
    painter.fillPath(frame, theme::color(UiRole::control));
    painter.setPen(QPen(theme::color(UiRole::outline), 1));
    painter.drawPath(frame);

    for (int i = 0; i < segmentCount(); ++i) {
        const QRectF r = segmentRect(i);
        if (i == selected_) {
            QPainterPath knob;
            knob.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter.fillPath(knob, theme::color(UiRole::accentFill));
        } else if (i > 0 && i - 1 != selected_) {
            painter.setPen(QPen(theme::color(UiRole::separator), 1));
            painter.drawLine(QPointF(r.left(), r.top() + 4), QPointF(r.left(), r.bottom() - 4));
        }
        painter.setFont(font_);
        painter.setPen(theme::color(i == selected_ ? UiRole::onAccent : UiRole::secondaryText));
        painter.drawText(r, Qt::AlignCenter, labels_.at(i));
    }
}

// Accepts any left press, even one on the border that hits no segment. Pressing the segment
// already selected emits again.
void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    for (int i = 0; i < segmentCount(); ++i) {
        if (!segmentRect(i).contains(event->position())) continue;
        setSelectedSegment(i);
        emit segmentClicked(i);
        return;
    }
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) step = -1;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) step = 1;
    // Any modifier except the keypad flag passes the key on, so Shift+Left reaches the parent
    // while keypad arrows still work.
    if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        event->ignore();
        return;
    }
    event->accept();
    stepByUser(step);
}

void SegmentedControl::stepByUser(int step) {
    // The ends stop the arrows: the selection does not jump from the last segment to the first.
    const int next = selected_ < 0 ? 0 : selected_ + step;
    if (next < 0 || next >= segmentCount() || next == selected_) return;
    setSelectedSegment(next);
    emit segmentClicked(next);
}
