/*
 * Implements the prompt-theme card. HoverClick feeds it hover, press, release and click: hover
 * re-runs updateLook with animation, press and release animate scale_, and a click runs onClick.
 * updateLook turns isChosen and the hover state into a background target for bg_ and a border,
 * with chosen taking precedence over hover; paintEvent draws them scaled about the centre, then
 * the sample runs.
 */
#include "settings/ThemeCardView.h"

#include "chrome/ChromeStyle.h"
#include "chrome/KeyStops.h"

#include <QPainter>
#include <QPainterPath>

ThemeCardView::ThemeCardView(const TextRuns& sample, QWidget* parent)
    : QWidget(parent), sample_(sample), bg_(new chrome::Tween(this, QVariant::fromValue(chrome::clear()))),
      scale_(new chrome::Tween(this, 1.0)) {
    // Marked before it is named: the name tells assistive technology about it, as what it is.
    keystops::markChoice(
        this,
        [this] {
            if (onClick) onClick();
        },
        [this] { return isChosen; }, kCornerRadius);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(sampleText());
    // The sample reads on the card at rest, hovered and chosen; a chosen card shows it by its edge.
    for (const TextRun& run : sample_) {
        // A run without an Ink falls back to a fixed one of its colour; the three declarations
        // pair it with the rest, hover and 12 % accent backgrounds in turn.
        const theme::Ink ink = run.ink.value_or(theme::Ink::fixed(run.color));
        theme::declareInk(this, ink);
        theme::declareInk(this, ink, theme::Need::text, UiRole::controlHover);
        theme::declareInk(this, ink, theme::Need::text, theme::Ink(UiRole::accent, 0.12));
    }
    theme::declareInk(this, UiRole::accent, theme::Need::graphic);
    clicks_ = new HoverClick(this);
    clicks_->onHover = [this](bool) { updateLook(true); };
    clicks_->onPress = [this] { scale_->animateTo(kPressScale, kPressMs, chrome::easeInOutCurve()); };
    clicks_->onRelease = [this](bool) { scale_->animateTo(1.0, kReleaseMs, chrome::easeInOutCurve()); };
    clicks_->onClick = [this] {
        if (onClick) onClick();
    };
}

QString ThemeCardView::sampleText() const {
    QString text;
    for (const TextRun& run : sample_) text += run.text;
    return text;
}

void ThemeCardView::updateLook(bool animated) {
    theme::Ink bg = UiRole::clear;
    // Chosen wins over hovered: a chosen card under the pointer keeps its accent look.
    if (isChosen) {
        bg = theme::Ink(UiRole::accent, 0.12);
        borderWidth_ = 1.0;
        borderColor_ = UiRole::accent;
    } else if (isHovered()) {
        bg = UiRole::controlHover;
        borderWidth_ = 0.5;
        borderColor_ = UiRole::separator;
    } else {
        borderWidth_ = 0;
        borderColor_ = UiRole::clear;
    }
    // Only the background animates; border width and colour change at once.
    if (animated)
        bg_->animateTo(bg, kHoverMs, chrome::easeInOutCurve());
    else
        bg_->set(bg);
    update();
}

void ThemeCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const qreal s = scale_->real();
    painter.translate(r.center());
    painter.scale(s, s);
    painter.translate(-r.center());

    QPainterPath path;
    // Inset by half the border so the stroke stays inside the card: width 1 gives 0.5 on each
    // side, width 0 none.
    const qreal inset = borderWidth_ / 2;
    path.addRoundedRect(r.adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
    painter.fillPath(path, bg_->color());
    if (borderWidth_ > 0) {
        painter.setPen(QPen(borderColor_.color(), borderWidth_));
        painter.drawPath(path);
    }
    chrome::drawRunsAt(painter, sample_, kTextInset, r);
}
