#pragma once

#include "chrome/BaseHoverButton.h"

#include <QPixmap>
#include <QString>
#include <optional>

// A hover button showing one of the chrome's symbols, tinted, in a square of `size` + 2 pixels.
class SymbolHoverButton : public BaseHoverButton {
    Q_OBJECT
public:
    SymbolHoverButton(const QString& symbolName, qreal size, const theme::Ink& normalColor,
                      const theme::Ink& hoverColor, const theme::Ink& normalBg, const theme::Ink& hoverBg,
                      const theme::Ink& pressBg, qreal cornerRadius, QWidget* parent = nullptr);

    // Shows another symbol, tinted with `tint` or the normal colour. It does not look at the hover
    // or active state. An unknown name shows nothing.
    void setSymbol(const QString& name, std::optional<theme::Ink> tint = std::nullopt);

    void setActive(bool active) override;

    QString symbolName() const { return symbolName_; }
    QColor tint() const { return tint_.color(); }
    QColor normalColor() const { return normalColor_.color(); }
    QColor hoverColor() const { return hoverColor_.color(); }
    qreal symbolSize() const { return symbolSize_; }
    // Side of the square the symbol is drawn in.
    qreal imageSide() const { return imageSide_; }
    void setImageSide(qreal side);
    bool hasImage() const;

protected:
    ScaleTarget scalableLayer() const override { return ScaleTarget::content; }
    void applyHoverStyle(bool hovered) override;
    void paintContent(QPainter& painter, const QRectF& rect) override;
    bool event(QEvent* event) override;

private:
    void setTint(const theme::Ink& ink);

    QString symbolName_;
    qreal symbolSize_;
    qreal imageSide_;
    theme::Ink normalColor_;
    theme::Ink hoverColor_;
    theme::Ink tint_;
    QPixmap cached_;
    QColor cachedTint_;
    qreal cachedRatio_ = 0;
};
