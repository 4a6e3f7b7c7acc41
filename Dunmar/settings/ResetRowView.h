#pragma once

#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/HoverClick.h"

#include <QWidget>
#include <functional>

// The reddish row that resets every setting: lighter under the pointer, darker while pressed, and
// inert while disabled. A press released inside runs `onClick`. The panel decides the resting
// background (normal or disabled) whenever it checks the settings against their defaults.
class ResetRowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHoverMs = 150;
    static constexpr qreal kCornerRadius = 6;

    static theme::Ink normalBg() { return theme::Ink(UiRole::red, 0.07); }
    static theme::Ink hoverBg() { return theme::Ink(UiRole::red, 0.12); }
    static theme::Ink pressBg() { return theme::Ink(UiRole::red, 0.2); }
    static theme::Ink disabledBg() { return UiRole::raised; }

    explicit ResetRowView(QWidget* parent = nullptr);

    std::function<void()> onClick;

    bool isDisabled() const { return disabled_; }
    // Changes no look by itself; see setBackground.
    void setDisabled(bool disabled) { disabled_ = disabled; }
    bool isHovered() const { return clicks_->isHovered(); }

    void setBackground(const theme::Ink& ink) {
        bg_->set(ink);
        theme::declareSurface(this, ink);
    }
    QColor background() const { return bg_->color(); }
    QColor backgroundTarget() const { return bg_->targetColor(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool disabled_ = false;
    HoverClick* clicks_ = nullptr;
    chrome::Tween* bg_ = nullptr;
};
