#pragma once

#include "theme/UiColors.h"

#include <QPalette>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Colours that Qt's own widgets keep (a palette, a style sheet), kept in step with the theme: set
// now from the active theme and set again on every change of it, for as long as the widget lives.
namespace theme {

// The widget's palette role (in every colour group) takes the ink's colour.
void setPaletteInk(QWidget* widget, QPalette::ColorRole role, const Ink& ink);
// The text colour of a label or button (its WindowText, ButtonText and Text).
void setTextInk(QWidget* widget, const Ink& ink);

// The widget's style sheet, as `build` makes it from the active theme. A later call replaces it.
void setThemedStyleSheet(QWidget* widget, std::function<QString()> build);

// A one-line or multi-line text field of our panels: the theme's field fill, text, placeholder and
// selection, and an outline that shows where it is (a field has no other edge). `extra` is added
// to the field's style rule ("padding: 0 4px;").
void setFieldStyle(QWidget* field, int cornerRadius, const QString& extra = {});

} // namespace theme
