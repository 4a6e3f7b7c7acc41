/*
 * Draws a list of styled runs on one line and, while hovered, scrolls text wider than the widget
 * back and forth. setAttributedText measures the runs into textWidth_. enterEvent starts a timer
 * whose tick moves offset_ by kStep in direction_, reversing and pausing at each end. leaveEvent
 * drops the timer and animates offset_ back to 0, and paintEvent draws every run starting at
 * offset_.
 */
#include "git/MarqueeLabel.h"

#include "platform/PlainText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

MarqueeLabel::MarqueeLabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    // The horizontal policy is Ignored, so the layout sets the width and text wider than that can
    // overflow, which is the case hovering scrolls.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

MarqueeLabel::~MarqueeLabel() {
    delete scrollTimer_;
}

void MarqueeLabel::setAttributedText(const StyledText& text) {
    // File names are the repository's: their control characters are drawn as visible escapes.
    text_ = text;
    for (StyledRun& run : text_) run.text = plaintext::visibleEscapes(run.text);
    double width = 0;
    for (const StyledRun& run : text_) width += QFontMetricsF(run.font).horizontalAdvance(run.text);
    // Rounded up with a margin of 4: runs measuring 100.3 in all give a width of 105.
    textWidth_ = std::ceil(width) + 4;
    update();
}

bool MarqueeLabel::isScrolling() const {
    return scrollTimer_ && scrollTimer_->isActive();
}

void MarqueeLabel::enterEvent(QEnterEvent*) {
    const double overflow = textWidth_ - width();
    if (overflow <= kMinOverflow) return;
    isHovering_ = true;
    pauseCounter_ = kPauseAtStart;
    offset_ = 0;
    direction_ = -1;
    // A return still running would keep writing offset_ against the restart at 0.
    if (returning_) returning_->stop();
    // Only one timer ticks at a time: a second enter replaces the first.
    delete scrollTimer_;
    scrollTimer_ = new QTimer(this);
    connect(scrollTimer_, &QTimer::timeout, this, &MarqueeLabel::tick);
    scrollTimer_->start(kTickMs);
}

void MarqueeLabel::tick() {
    if (!isHovering_) {
        scrollTimer_->stop();
        return;
    }
    if (pauseCounter_ > 0) {
        --pauseCounter_;
        return;
    }
    // Recomputed each tick, since the widget may be resized while hovered. With an overflow of 30,
    // offset_ is clamped at -30 and then turns back towards 0.
    const double overflow = textWidth_ - width();
    offset_ += kStep * direction_;
    if (offset_ < -overflow) {
        offset_ = -overflow;
        direction_ = 1;
        pauseCounter_ = kPauseAtEnd;
    } else if (offset_ > 0) {
        offset_ = 0;
        direction_ = -1;
        pauseCounter_ = kPauseAtStart;
    }
    update();
}

void MarqueeLabel::leaveEvent(QEvent*) {
    isHovering_ = false;
    delete scrollTimer_;
    scrollTimer_ = nullptr;
    // Text that never moved needs no return animation.
    if (offset_ == 0) return;
    if (returning_) returning_->stop();
    auto* back = new QVariantAnimation(this);
    back->setDuration(kReturnMs);
    back->setStartValue(offset_);
    back->setEndValue(0.0);
    connect(back, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        offset_ = v.toDouble();
        update();
    });
    returning_ = back;
    back->start(QAbstractAnimation::DeleteWhenStopped);
}

void MarqueeLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setClipRect(rect());
    // Runs of different sizes share one baseline, centred for the largest.
    double ascent = 0, descent = 0;
    for (const StyledRun& run : text_) {
        const QFontMetricsF metrics(run.font);
        ascent = std::max(ascent, metrics.ascent());
        descent = std::max(descent, metrics.descent());
    }
    // Centres the box from the tallest ascent to the deepest descent: height 20, ascent 12 and
    // descent 4 put the baseline at 14, so the text spans 2 to 18.
    const double baseline = (height() + ascent - descent) / 2.0;
    // A negative offset_ shifts every run left, so the hidden end of the text comes into view.
    double x = offset_;
    for (const StyledRun& run : text_) {
        p.setFont(run.font);
        p.setPen(run.color.color());
        p.drawText(QPointF(x, baseline), run.text);
        x += QFontMetricsF(run.font).horizontalAdvance(run.text);
    }
}
