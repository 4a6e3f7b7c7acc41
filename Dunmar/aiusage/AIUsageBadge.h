#pragma once

#include "aiusage/AIUsageData.h"
#include "chrome/HoverClick.h"
#include "chrome/UsageBadge.h"
#include "theme/UiColors.h"

#include <QColor>
#include <optional>

class QVariantAnimation;

// The footer's badge: "AI " and the five-hour window's percentage beside a dot in its level
// colour; "AI —" in grey without data. A click released over it runs `onClick`.
class AIUsageBadge : public UsageBadge {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 80;
    static constexpr int kHeight = 22;

    explicit AIUsageBadge(QWidget* parent = nullptr);

    void update(const std::optional<AIUsageData>& data);

    QString text() const { return text_; }
    QColor dotColor() const { return dotColor_.color(); }
    QColor textColor() const { return textColor_.color(); }
    double utilization() const { return utilization_; }
    bool isHovered() const { return clicks_->isHovered(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showHovered(bool hovered);
    void animateScale(double to, int ms, bool springy);

    HoverClick* clicks_ = nullptr;
    std::optional<AIUsageData> data_; // what is shown, kept for a change of language

    QString text_;
    theme::Ink dotColor_;
    theme::Ink textColor_;
    double utilization_ = 0;
    theme::Ink background_ = UiRole::control;
    theme::Ink border_ = UiRole::separator;
    double scale_ = 1.0;
    QVariantAnimation* scaleAnimation_ = nullptr;
};
