/*
 * A footer badge showing the five-hour usage as a coloured dot and a percentage text. update
 * stores the data, chooses the text and colours, and asks the footer to lay the badge out again.
 * HoverClick's callbacks switch the background and border and run a scale animation, which
 * paintEvent applies about the centre. A language change re-runs update with the stored data so
 * the text is rebuilt in the new language. Clicks are forwarded to onClick when it is set.
 */
#include "aiusage/AIUsageBadge.h"

#include "aiusage/AIUsageLevel.h"
#include "chrome/ChromeStyle.h"
#include "chrome/TextShaping.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace {

const theme::Ink kIdleText = UiRole::secondaryText;
const theme::Ink kIdleDot = UiRole::icon;
constexpr double kHoverScale = 1.08;

// The font depends on the text, so sizeHint and paintEvent both call this with text_ to measure
// and draw in the same font.
QFont badgeFont(const QString& text) {
    return chrome::fontForText(chrome::monoFont(11, QFont::Bold), text);
}

} // namespace

AIUsageBadge::AIUsageBadge(QWidget* parent) : UsageBadge(parent) {
    // Every level's text and dot, at rest and under the pointer.
    for (const theme::Ink& ink :
         {kIdleText, aiusage::levelColor(0), aiusage::levelColor(50), aiusage::levelColor(80)}) {
        // Each ink is declared against both the resting and the hovered background, since
        // showHovered swaps between them.
        theme::declareInk(this, ink, theme::Need::text, UiRole::control);
        theme::declareInk(this, ink, theme::Need::text, UiRole::controlHover);
    }
    theme::declareInk(this, kIdleDot, theme::Need::graphic, UiRole::control);
    setAttribute(Qt::WA_Hover, true);
    setCursor(Qt::PointingHandCursor);
    // This runs before clicks_ exists, setting the idle text so that sizeHint has a text from the
    // start.
    update(std::nullopt);
    clicks_ = new HoverClick(this);
    clicks_->onHover = [this](bool hovered) { showHovered(hovered); };
    clicks_->onPress = [this] {
        // The pressed background overrides the hovered one until release, which restores whichever
        // the current hover state calls for.
        background_ = UiRole::controlPressed;
        QWidget::update();
    };
    clicks_->onRelease = [this](bool) {
        background_ = isHovered() ? UiRole::controlHover : UiRole::control;
        QWidget::update();
    };
    clicks_->onClick = [this] {
        if (onClick) onClick();
    };
    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
            [this] { update(data_); });
}

void AIUsageBadge::update(const std::optional<AIUsageData>& data) {
    data_ = data;
    if (data && data->fiveHour) {
        utilization_ = data->fiveHour->utilization;
        const aiusage::ShownPercent shown = aiusage::shownPercent(utilization_);
        // shown.over selects the "over" wording, and the shown value is passed as a 64-bit integer
        // to the localised text.
        text_ = qs(shown.over ? Loc::usageBadgeOver(std::int64_t(shown.value))
                              : Loc::usageBadge(std::int64_t(shown.value)));
        dotColor_ = aiusage::levelColor(utilization_);
        textColor_ = dotColor_;
    } else {
        text_ = qs(Loc::usageBadgeNone());
        textColor_ = kIdleText;
        dotColor_ = kIdleDot;
    }
    // The width follows the text: the footer places the badge again.
    updateGeometry();
    QWidget::update();
}

QSize AIUsageBadge::sizeHint() const {
    const int labelWidth = int(std::ceil(QFontMetricsF(badgeFont(text_)).horizontalAdvance(text_)));
    // The 28 pixels of chrome cover the dot area before x 19 plus 9 pixels on the right. A label
    // 40 pixels wide gives a width of 68, unless kMinWidth is larger.
    return {std::max(labelWidth + 28, kMinWidth), kHeight};
}

void AIUsageBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaled about the middle while the pointer is over it.
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre);
    p.scale(scale_, scale_);
    p.translate(-centre);
    // The box is inset by half the pen width, so the 0.5-wide border stroke stays inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(QPen(border_.color(), 0.5));
    p.setBrush(background_.color());
    p.drawRoundedRect(box, 3.5, 3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor_.color());
    // The 7-pixel dot's top sits at (height − 7) / 2, which centres it vertically.
    p.drawEllipse(QRectF(7, (height() - 7) / 2.0, 7, 7));
    p.setPen(textColor_.color());
    p.setFont(badgeFont(text_));
    p.drawText(QRectF(19, 0, width() - 19, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

void AIUsageBadge::animateScale(double to, int ms, bool springy) {
    if (!scaleAnimation_) {
        scaleAnimation_ = new QVariantAnimation(this);
        connect(scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            scale_ = v.toDouble();
            QWidget::update();
        });
    }
    // Stopping and starting from the current scale_ lets a hover that reverses mid-animation
    // continue smoothly from where it was.
    scaleAnimation_->stop();
    scaleAnimation_->setDuration(ms);
    scaleAnimation_->setStartValue(scale_);
    scaleAnimation_->setEndValue(to);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A control point with y 1.56 makes the value overshoot the end scale before it settles, which
    // gives the springy effect.
    if (springy)
        curve.addCubicBezierSegment(QPointF(0.34, 1.56), QPointF(0.64, 1.0), QPointF(1, 1));
    else
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1.0), QPointF(1, 1));
    scaleAnimation_->setEasingCurve(curve);
    scaleAnimation_->start();
}

void AIUsageBadge::showHovered(bool hovered) {
    background_ = hovered ? UiRole::controlHover : UiRole::control;
    border_ = hovered ? UiRole::outline : UiRole::separator;
    // Hovering grows the badge springily in 200 ms; leaving eases it back to 1.0 in 180 ms.
    if (hovered)
        animateScale(kHoverScale, 200, true);
    else
        animateScale(1.0, 180, false);
}
