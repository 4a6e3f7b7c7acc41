#pragma once

#include "theme/ContrastLedger.h"
#include "theme/ThemeNotifier.h"
#include "theme/UiColors.h"

#include <QColor>
#include <QFont>

// Faces shared by the window chrome, and the theme's colours for its views. Sizes are given in
// pixels, which the chrome uses as its points: a 10-pixel font matches the bar heights the layout
// is drawn for.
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
// when installed), at a size in pixels.
QFont systemFont(qreal pixels, QFont::Weight weight = QFont::Normal);
QFont monoFont(qreal pixels, QFont::Weight weight = QFont::Normal);

} // namespace chrome
