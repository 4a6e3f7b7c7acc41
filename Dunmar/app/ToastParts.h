#pragma once

#include "theme/UiColors.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
namespace chrome {
class WrappedText;
}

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

// A toast's message in the toasts' face: plain, its line breaks shown as escapes, wrapping where the
// toast is narrower than its line.
chrome::WrappedText* makeText(QWidget* toast);

// The scroller a toast's text lies in, for a window too low for the whole text: no frame, no
// ground of its own, a thin bar where it scrolls.
QScrollArea* makeTextScroller(QWidget* toast, chrome::WrappedText* text);

// Runs `fit` again whenever `host` changes size while `toast` is on it.
void followHost(QWidget* toast, QWidget* host, std::function<void()> fit);

} // namespace toastparts
