#pragma once

#include "theme/UiColors.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPushButton;
class QWidget;

// What the SSH panel and its rows share: the green accent and the borderless buttons, in inks that
// follow the theme.
namespace sshstyle {

theme::Ink accent();
QPushButton* flatButton(const QString& title, const QFont& font, const theme::Ink& tint, QWidget* parent);
// A `localisation` text as a QString.
QString text(const char* key);

} // namespace sshstyle
