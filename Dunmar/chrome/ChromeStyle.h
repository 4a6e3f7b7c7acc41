#pragma once

#include "theme/ContrastLedger.h"
#include "theme/ThemeNotifier.h"
#include "theme/UiColors.h"

#include <QColor>
#include <QFont>

// Faces shared by the window chrome, and the theme's colours for its views. Font sizes are points,
// resolved against the desktop's font DPI as in every other Linux program (10 points are 13.3 pixels
// at 96 DPI).
namespace chrome {

// Colours come from the theme (theme/UiColors.h): views name a role, never a colour.

inline QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(float(alpha));
    return c;
}
inline QColor clear() {
    return QColor(0, 0, 0, 0);
}

// The proportional interface face (Inter when installed) and the monospaced one (JetBrains Mono
// when installed), at a size in points.
QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal);
QFont monoFont(qreal points, QFont::Weight weight = QFont::Normal);

} // namespace chrome
