/*
 * Shows a named SVG symbol as a tinted pixmap, cached until the symbol, the image side, the tint's
 * colour or the device pixel ratio changes. Hover and active states choose between the normal and
 * hover inks through setTint. paintContent renders again only when the cache is stale. The
 * accessible name follows the tooltip.
 */
#include "chrome/SymbolHoverButton.h"

#include "chrome/SymbolImage.h"

#include <QEvent>
#include <QPainter>

SymbolHoverButton::SymbolHoverButton(const QString& symbolName, qreal size, const theme::Ink& normalColor,
                                     const theme::Ink& hoverColor, const theme::Ink& normalBg,
                                     const theme::Ink& hoverBg, const theme::Ink& pressBg, qreal cornerRadius,
                                     QWidget* parent)
    : BaseHoverButton(parent), symbolName_(symbolName), symbolSize_(size), imageSide_(size + 2),
      normalColor_(normalColor), hoverColor_(hoverColor), tint_(normalColor) {
    setBackgroundColors(normalBg, hoverBg, pressBg);
    setCornerRadius(cornerRadius);
    setHoverScale(1.12);
    // Each ink is declared against the background it is shown on.
    theme::declareInk(this, normalColor_, theme::Need::graphic, normalBg);
    theme::declareInk(this, hoverColor_, theme::Need::graphic, hoverBg);
}

void SymbolHoverButton::setSymbol(const QString& name, std::optional<theme::Ink> tint) {
    symbolName_ = name;
    // Clearing the cache forces a fresh render on the next paint, even when the tint's colour is
    // unchanged.
    cached_ = QPixmap();
    // A custom tint is declared only against the normal background.
    if (tint) theme::declareInk(this, *tint, theme::Need::graphic, normalBg());
    setTint(tint.value_or(normalColor_));
}

void SymbolHoverButton::setImageSide(qreal side) {
    imageSide_ = side;
    cached_ = QPixmap();
    update();
}

bool SymbolHoverButton::hasImage() const {
    return SymbolImage::exists(symbolName_);
}

void SymbolHoverButton::setTint(const theme::Ink& ink) {
    tint_ = ink;
    update();
}

// There is no early return on an unchanged state, so each call sets the tint again and restarts
// the background animation.
void SymbolHoverButton::setActive(bool active) {
    setActiveFlag(active);
    // While hovered, applyHoverStyle has already set the hover tint, which is also the active one.
    if (isHovered()) return;
    setTint(active ? hoverColor_ : normalColor_);
    animateBg(active ? hoverBg() : normalBg(), kActiveBgMs);
}

void SymbolHoverButton::applyHoverStyle(bool hovered) {
    // An active button keeps the hover tint after the pointer leaves.
    setTint((hovered || isActive()) ? hoverColor_ : normalColor_);
}

void SymbolHoverButton::paintContent(QPainter& painter, const QRectF& rect) {
    // Takes the ratio of the device being painted, when there is one, so the pixmap's pixels match
    // it. Otherwise it falls back to the widget's ratio.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : devicePixelRatioF();
    // The tint is looked up at each paint, so that the symbol follows a change of theme.
    const QColor tint = tint_.color();
    // Compares the resolved colour rather than the ink, so a theme change under the same ink still
    // renders again.
    if (cached_.isNull() || cachedRatio_ != ratio || cachedTint_ != tint) {
        cached_ = SymbolImage::render(symbolName_, imageSide_, tint, ratio);
        cachedRatio_ = ratio;
        cachedTint_ = tint;
    }
    // An unknown name or a non-positive side gives a null pixmap, and nothing is drawn.
    if (cached_.isNull()) return;
    // Drawn at imageSide_ logical pixels centred in rect, whatever the pixmap's device size. The
    // source rect is the pixmap's whole pixel rect.
    const QRectF box(rect.center().x() - imageSide_ / 2, rect.center().y() - imageSide_ / 2, imageSide_,
                     imageSide_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(box, cached_, QRectF(cached_.rect()));
}

bool SymbolHoverButton::event(QEvent* event) {
    // The button is announced by its tooltip.
    if (event->type() == QEvent::ToolTipChange) setAccessibleName(toolTip());
    return BaseHoverButton::event(event);
}
