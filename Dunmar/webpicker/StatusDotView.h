#pragma once

#include <QColor>
#include <QVariantAnimation>
#include "theme/UiColors.h"

#include <QWidget>

// The picker's round status light; a new colour fades in over 0.2 s.
class StatusDotView : public QWidget {
    Q_OBJECT
public:
    explicit StatusDotView(QWidget* parent = nullptr);

    void setColor(const theme::Ink& ink);
    // The colour it shows once the fade has ended.
    QColor targetColor() const { return target_.color(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor shown_;
    theme::Ink target_;
    bool set_ = false;
    QVariantAnimation fade_;
};
