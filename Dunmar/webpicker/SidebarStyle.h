#pragma once

#include "theme/UiColors.h"

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QString>

class QLabel;

// Style-sheet pieces and small controls the picker's views share, in inks that follow the theme.
namespace sidebarstyle {

// A colour as a style sheet writes it.
inline QString css(const QColor& c) {
    return theme::css(c);
}

// A borderless button whose title takes the tint.
void setTint(QPushButton* button, const theme::Ink& tint);

// A flat button whose title takes the tint.
QPushButton* textButton(const QString& title, const QFont& font, const theme::Ink& tint, QWidget* parent);
// A plain-text label on a transparent background (its texts are often the page's or the browser's).
QLabel* textLabel(const QString& text, const QFont& font, const theme::Ink& ink, QWidget* parent);
void setLabelColour(QLabel* label, const theme::Ink& ink);
// A one-pixel line.
QWidget* line(const theme::Ink& ink, QWidget* parent);

} // namespace sidebarstyle
