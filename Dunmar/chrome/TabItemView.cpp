/*
 * One tab of the header strip. It paints a rounded tint in the tab's colour, an optional blinking
 * bell dot and a clipped title, and it hosts an optional close button. Hover fades the close
 * button in, tints an inactive tab and starts a marquee that swings an overlong title back and
 * forth; leaving undoes all of these. A left press becomes a drag once the pointer travels past a
 * threshold, reported through onDragMoved and onDragEnded, or else a click, reported through
 * onClick on release. The owner learns of each action only through these callbacks, most of which
 * carry tabIndex_.
 */
#include "chrome/TabItemView.h"

#include "chrome/TabCloseButton.h"
#include "chrome/TextShaping.h"
#include "platform/PlainText.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <cmath>

namespace {

// A value swinging between two ends forever, easing in and out at each.
QSequentialAnimationGroup* swingForever(QObject* parent, qreal from, qreal to, int halfMs,
                                        const std::function<void(qreal)>& apply) {
    // Two legs, from→to then to→from, each halfMs long. A loop count of -1 repeats the group until
    // it is stopped or deleted.
    auto* loop = new QSequentialAnimationGroup(parent);
    for (int leg = 0; leg < 2; ++leg) {
        auto* a = new QVariantAnimation(loop);
        a->setStartValue(leg == 0 ? from : to);
        a->setEndValue(leg == 0 ? to : from);
        a->setDuration(halfMs);
        a->setEasingCurve(chrome::easeInOutCurve());
        // The handler's context is `parent`, so the connection ends when `parent` is destroyed.
        QObject::connect(a, &QVariantAnimation::valueChanged, parent,
                         [apply](const QVariant& v) { apply(v.toReal()); });
        loop->addAnimation(a);
    }
    loop->setLoopCount(-1);
    return loop;
}

} // namespace

// title_ holds the text after plaintext::visibleEscapes, and setTitle compares against that same
// form. The background starts at the tab colour at 0.18 alpha when active, clear otherwise.
TabItemView::TabItemView(int index, const QString& title, bool active, bool showClose, const QColor& color,
                         bool hasBell, QWidget* parent)
    : QWidget(parent), tabIndex_(index), title_(plaintext::visibleEscapes(title)), active_(active),
      showClose_(showClose), hasBell_(hasBell), color_(color),
      font_(chrome::monoFont(10, active ? QFont::Medium : QFont::Normal)),
      bg_(new chrome::Tween(this,
                            QVariant::fromValue(active ? chrome::withAlpha(color, 0.18) : chrome::clear()))) {
    setCursor(Qt::ArrowCursor);
    setAccessibleName(title_);
    // The tab's colour is the user's choice, a tint under the title; the title stays the theme's.
    if (active_) {
        theme::declareInk(this, UiRole::text, theme::Need::text,
                          theme::Ink::fixed(chrome::withAlpha(color, 0.18)));
    } else {
        theme::declareInk(this, UiRole::secondaryText);
        theme::declareInk(this, UiRole::text, theme::Need::text,
                          theme::Ink::fixed(chrome::withAlpha(color, 0.12)));
    }
    if (hasBell_) theme::declareInk(this, UiRole::accent, theme::Need::graphic);
    if (showClose_) {
        closeBtn_ = new TabCloseButton(this);
        // Dim at rest; hover brings it to full alpha and leaving returns it to kCloseRestAlpha.
        closeBtn_->setAlpha(kCloseRestAlpha);
        closeBtn_->onClick = [this] {
            if (onClose) onClose();
        };
    }
    if (hasBell_) {
        // The dot's opacity swings 1.0 → 0.2 → 1.0 forever, each leg kBellBlinkMs long.
        auto* blink = swingForever(this, 1.0, 0.2, kBellBlinkMs, [this](qreal v) {
            bellOpacity_ = v;
            update();
        });
        blink->setObjectName(QStringLiteral("bell-blink"));
        blink->start();
    }
}

// The left margin is 17 when the bell dot sits there (centred at x 10, radius 3), otherwise 7. The
// right margin is 26 when the 16-pixel close button sits 3 from the edge, otherwise 7. Width is
// never below 0. A 120-wide tab with both gets 120 − 17 − 26 = 77.
QRectF TabItemView::titleClipRect() const {
    const qreal left = hasBell_ ? 17 : 7;
    const qreal right = showClose_ ? 26 : 7;
    return QRectF(left, 1, std::max<qreal>(0, width() - left - right), std::max(0, height() - 2));
}

qreal TabItemView::titleWidth() const {
    // The advance is rounded up plus 4. It is never narrower than the clip, so a short title's box
    // fills the clip.
    const qreal text =
        std::ceil(QFontMetricsF(chrome::fontForText(font_, title_)).horizontalAdvance(title_)) + 4;
    return std::max(text, titleClipRect().width());
}

QColor TabItemView::titleColor() const {
    return theme::color(active_ || hovered_ ? UiRole::text : UiRole::secondaryText);
}

void TabItemView::setTitle(const QString& title) {
    const QString shown = plaintext::visibleEscapes(title);
    if (shown == title_) return;
    title_ = shown;
    setAccessibleName(title_);
    // A running marquee is restarted so its swing fits the new width.
    if (isMarqueeRunning()) startMarquee();
    update();
}

void TabItemView::resizeEvent(QResizeEvent*) {
    // A 16-pixel square 3 pixels from the right edge, centred vertically.
    if (closeBtn_) closeBtn_->setGeometry(width() - 3 - 16, (height() - 16) / 2, 16, 16);
}

void TabItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor bg = bg_->color();
    // The tint and the hairline are skipped while the background is fully transparent.
    if (bg.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, bg);
        if (active_) {
            // A hairline in the tab's colour lifts the active tab off the bar.
            QPainterPath edge;
            // Inset half a pixel so the 1-pixel stroke covers whole pixels.
            edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter.strokePath(edge, QPen(chrome::withAlpha(color_, 0.22), 1));
        }
    }
    if (hasBell_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::color(UiRole::accent, bellOpacity_));
        painter.drawEllipse(QPointF(10, height() / 2.0), 3, 3);
    }
    const QRectF clip = titleClipRect();
    // A tab too narrow for any title area draws no title.
    if (clip.width() <= 0) return;
    painter.save();
    painter.setClipRect(clip);
    const QFont font = chrome::fontForText(font_, title_);
    painter.setFont(font);
    painter.setPen(titleColor());
    const QFontMetricsF fm(font);
    // Centres the line box vertically in the clip, never above its top.
    const qreal top = clip.top() + std::max<qreal>(0, (clip.height() - std::ceil(fm.height())) / 2);
    // marqueeOffset_ runs from 0 down to −overflow, sliding the text left.
    const QRectF textBox(clip.left() + marqueeOffset_, top, titleWidth(), std::ceil(fm.height()));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
    painter.restore();
}

void TabItemView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    if (closeBtn_) {
        closeBtn_->show();
        closeBtn_->animateAlpha(1.0, kCloseShowMs);
    }
    // The active tab keeps its 0.18 tint; only an inactive one takes the 0.12 hover tint.
    if (!active_)
        bg_->animateTo(QVariant::fromValue(chrome::withAlpha(color_, 0.12)), kHoverBgMs,
                       chrome::easeOutCurve());
    // Does nothing when the title fits.
    startMarquee();
    update();
}

void TabItemView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    if (closeBtn_) closeBtn_->animateAlpha(kCloseRestAlpha, kCloseHideMs);
    if (!active_) bg_->animateTo(QVariant::fromValue(chrome::clear()), kHoverBgMs, chrome::easeOutCurve());
    stopMarquee();
    update();
}

// Stops any running marquee first, so only one runs and the offset starts again from 0.
void TabItemView::startMarquee() {
    stopMarquee();
    const qreal clipWidth = titleClipRect().width();
    const qreal labelWidth = titleWidth();
    if (clipWidth <= 0 || clipWidth >= labelWidth) return;
    const qreal overflow = labelWidth - clipWidth;
    // Overflow over kMarqueeSpeed, taken as pixels per second, gives each leg's length. For
    // example, 40 pixels of overflow at 20 pixels per second gives 2000 ms per leg.
    const int legMs = static_cast<int>(overflow / kMarqueeSpeed * 1000.0);
    auto* marquee = new QSequentialAnimationGroup(this);
    marquee->setObjectName(QStringLiteral("marquee"));
    marquee->addAnimation(new QPauseAnimation(kMarqueeDelayMs, marquee));
    QSequentialAnimationGroup* swing = swingForever(this, 0.0, -overflow, legMs, [this](qreal v) {
        marqueeOffset_ = v;
        update();
    });
    // swingForever parents the swing to this, so it is detached and then handed to marquee.
    // Deleting the marquee then deletes the swing with it.
    swing->setParent(nullptr);
    marquee->addAnimation(swing);
    marquee_ = marquee;
    marquee->start();
}

void TabItemView::stopMarquee() {
    if (marquee_) {
        marquee_->stop();
        marquee_->deleteLater();
    }
    marquee_ = nullptr;
    // The title goes back to rest at its start.
    marqueeOffset_ = 0;
}

bool TabItemView::pointInClose(const QPointF& p) const {
    // Only a visible close button counts. Its geometry and the event position are both in this
    // widget's coordinates.
    return closeBtn_ && closeBtn_->isVisible() && closeBtn_->geometry().contains(p.toPoint());
}

// Sets, without animating, the background an inactive tab should have for the current hover state,
// undoing the press tint.
void TabItemView::restBackground() {
    if (active_) return;
    bg_->set(QVariant::fromValue(hovered_ ? chrome::withAlpha(color_, 0.12) : chrome::clear()));
}

void TabItemView::mousePressEvent(QMouseEvent* event) {
    // Non-left presses and presses on the close button are ignored, so they propagate instead of
    // starting a drag.
    if (event->button() != Qt::LeftButton || pointInClose(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
    // A set origin marks a press in progress for mouseMoveEvent and anchors the drag offset.
    dragOrigin_ = event->globalPosition();
    // The press tint of 0.25 appears at once; restBackground undoes it on a click.
    if (!active_) bg_->set(QVariant::fromValue(chrome::withAlpha(color_, 0.25)));
}

void TabItemView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pointInClose(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
    if (onDoubleClick) onDoubleClick(tabIndex_);
}

void TabItemView::mouseMoveEvent(QMouseEvent* event) {
    // Moves without a press in progress are ignored.
    if (!dragOrigin_) {
        event->ignore();
        return;
    }
    // Measured on the screen: the tab itself moves under the pointer while it is dragged.
    const qreal dx = event->globalPosition().x() - dragOrigin_->x();
    // Only horizontal travel beyond kDragThreshold starts a drag, which fades the tab to half
    // opacity.
    if (!dragging_ && std::abs(dx) > kDragThreshold) {
        dragging_ = true;
        chrome::fadeWidget(this, 0.5, kDragFadeMs, chrome::easeOutCurve());
    }
    // dx is the whole offset from the press, not the step since the last move.
    if (dragging_ && onDragMoved) onDragMoved(tabIndex_, dx);
}

void TabItemView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // A drag ends without a click and fades the tab back to full opacity.
    if (dragging_) {
        dragging_ = false;
        dragOrigin_.reset();
        chrome::fadeWidget(this, 1.0, kDropFadeMs, chrome::easeOutCurve());
        if (onDragEnded) onDragEnded(tabIndex_);
        return;
    }
    dragOrigin_.reset();
    // A release over the close button leaves the click to the button.
    if (pointInClose(event->position())) return;
    // A release outside the tab after pressing on it restores the background but selects nothing.
    restBackground();
    // Last: selecting the tab makes the header rebuild its strip.
    if (rect().contains(event->position().toPoint()) && onClick) onClick();
}
