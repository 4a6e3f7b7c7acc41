#pragma once

#include "theme/UiColors.h"

#include <QColor>
#include <QWidget>

class QLabel;

// The pieces toasts are made of: shared by the generic toasts and the update's progress toast.
namespace toastparts {

// A rounded plate: a toast's body with its hairline border, a badge's pill, a progress track.
class Plate : public QWidget {
public:
    Plate(QWidget* parent, const theme::Ink& fill, const theme::Ink& border = UiRole::clear,
          qreal borderWidth = 0, qreal cornerRadius = 6);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    theme::Ink fill_;
    theme::Ink border_;
    qreal borderWidth_;
    qreal cornerRadius_;
};

// A plain line of toast text (never read as markup) in the toasts' face.
QLabel* makeLabel(QWidget* parent, const QString& text, const theme::Ink& ink, Qt::Alignment alignment);

// A badge's colour as given by its caller, darkened where needed so that its white label reads.
theme::Ink badgeFill(const QColor& color);

// The toast's body: the theme's sheet with a hairline border.
Plate* makeBody(QWidget* toast);

} // namespace toastparts
