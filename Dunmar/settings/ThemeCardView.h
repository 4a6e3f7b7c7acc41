#pragma once

#include "chrome/ChromeAnimation.h"
#include "chrome/HoverClick.h"
#include "chrome/TextRuns.h"

#include <QWidget>
#include <functional>

// One card of the prompt-theme picker: a one-line sample of the prompt in the theme's colours.
// The chosen card is outlined in blue; a hovered one lights up faintly. A press shrinks the card a
// little; a release inside it chooses the card, a release outside cancels.
class ThemeCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHoverMs = 150;
    static constexpr int kPressMs = 80;
    static constexpr int kReleaseMs = 100;
    static constexpr qreal kPressScale = 0.96;
    static constexpr qreal kCornerRadius = 4;
    static constexpr qreal kTextInset = 8;

    explicit ThemeCardView(const TextRuns& sample, QWidget* parent = nullptr);

    bool isChosen = false;
    bool isHovered() const { return clicks_->isHovered(); }
    std::function<void()> onClick;

    // Applies the look of the current state; animated, the background moves over kHoverMs.
    void updateLook(bool animated);

    QString sampleText() const;
    QColor backgroundTarget() const { return bg_->targetColor(); }
    qreal borderWidth() const { return borderWidth_; }
    QColor borderColor() const { return borderColor_.color(); }
    qreal scaleTarget() const { return scale_->targetReal(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HoverClick* clicks_ = nullptr;
    TextRuns sample_;
    qreal borderWidth_ = 0;
    theme::Ink borderColor_ = UiRole::clear;
    chrome::Tween* bg_ = nullptr;
    chrome::Tween* scale_ = nullptr;
};
