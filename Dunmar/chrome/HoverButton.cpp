/*
 * Paints a button's short title in a monospaced font, on the background, corners and hover
 * handling that BaseHoverButton provides. The title's color eases between a normal and a hover
 * ink. The constructor declares both inks against their backgrounds, asking for the contrast of a
 * graphic when the title is one symbol and of text otherwise. Measuring and painting both use the
 * font chosen for the title, so the size hint fits what is drawn.
 */
#include "chrome/HoverButton.h"

#include "chrome/TextShaping.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

// One character that is neither a letter nor a digit: a symbol, drawn as an icon.
bool isSymbol(const QString& title) {
    // "+" and "✕" count as symbols, while "A", "7" and "GIT" do not.
    return title.size() == 1 && !title.at(0).isLetterOrNumber();
}

} // namespace

HoverButton::HoverButton(const QString& title, qreal fontSize, QFont::Weight weight,
                         const theme::Ink& normalColor, const theme::Ink& hoverColor,
                         const theme::Ink& normalBg, const theme::Ink& hoverBg, const theme::Ink& pressBg,
                         qreal cornerRadius, QWidget* parent)
    : BaseHoverButton(parent), title_(title), font_(chrome::monoFont(fontSize, weight)),
      normalColor_(normalColor), hoverColor_(hoverColor),
      textColor_(new chrome::Tween(this, QVariant::fromValue(normalColor.color()))) {
    textColor_->set(normalColor_);
    setBackgroundColors(normalBg, hoverBg, pressBg);
    setCornerRadius(cornerRadius);
    setAccessibleName(title);
    const theme::Need need = isSymbol(title) ? theme::Need::graphic : theme::Need::text;
    theme::declareInk(this, normalColor_, need, normalBg);
    theme::declareInk(this, hoverColor_, need, hoverBg);
}

void HoverButton::setTitle(const QString& title) {
    title_ = title;
    setAccessibleName(title);
    // The size hint follows the title's width, so the layout must ask again.
    updateGeometry();
    update();
}

QSize HoverButton::sizeHint() const {
    const QFontMetricsF fm(chrome::fontForText(font_, title_));
    // Title plus 12 px across and 6 px down: a title 30.2 px wide and 14.5 px high gives 43 by 21.
    return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(title_))) + 12,
                 static_cast<int>(std::ceil(fm.height())) + 6);
}

void HoverButton::applyHoverStyle(bool hovered) {
    // An active button keeps the hover color after the pointer leaves.
    const theme::Ink& target = (hovered || isActive()) ? hoverColor_ : normalColor_;
    textColor_->animateTo(target, kTitleColorMs, chrome::easeOutCurve());
}

void HoverButton::paintContent(QPainter& painter, const QRectF& rect) {
    painter.setFont(chrome::fontForText(font_, title_));
    painter.setPen(textColor_->color());
    painter.drawText(rect, Qt::AlignCenter, title_);
}
