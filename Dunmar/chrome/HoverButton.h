#pragma once

#include "chrome/BaseHoverButton.h"

#include <QFont>
#include <QString>

// A hover button with a short monospaced title ("GIT", "+", "</>"). A title of one symbol ("+",
// "✕") is an icon and needs the contrast of one; words need the contrast of text.
class HoverButton : public BaseHoverButton {
    Q_OBJECT
public:
    static constexpr int kTitleColorMs = 200;

    HoverButton(const QString& title, qreal fontSize, QFont::Weight weight, const theme::Ink& normalColor,
                const theme::Ink& hoverColor, const theme::Ink& normalBg = UiRole::clear,
                const theme::Ink& hoverBg = UiRole::controlHover,
                const theme::Ink& pressBg = UiRole::controlPressed, qreal cornerRadius = 0,
                QWidget* parent = nullptr);

    QString title() const { return title_; }
    // A new title, as when the language changes.
    void setTitle(const QString& title);
    QColor normalColor() const { return normalColor_.color(); }
    QColor hoverColor() const { return hoverColor_.color(); }
    QColor titleColor() const { return textColor_->color(); }
    QColor titleColorTarget() const { return textColor_->targetColor(); }

    QSize sizeHint() const override;

protected:
    ScaleTarget scalableLayer() const override { return ScaleTarget::content; }
    void applyHoverStyle(bool hovered) override;
    void paintContent(QPainter& painter, const QRectF& rect) override;

private:
    QString title_;
    QFont font_;
    theme::Ink normalColor_;
    theme::Ink hoverColor_;
    chrome::Tween* textColor_ = nullptr;
};
