#pragma once

#include "theme/UiColors.h"

#include <QList>
#include <optional>

class QWidget;

// What a view draws with, as the view itself says when it takes its colours: the surface it fills
// itself with, and the inks it draws on it. Labels, buttons and fields carry their colours in their
// own QPalette; painted views say them here. The contrast tests read both and measure every ink
// against the surfaces beneath it in every theme.
namespace theme {

enum class Need {
    text,    // 4.5 : 1
    graphic, // 3 : 1: icons, glyphs, control outlines
};

struct InkUse {
    Ink ink;
    Need need = Need::text;
    Ink under; // a fill the view paints under this ink only (a pill, a hovered button); clear if none
    friend bool operator==(const InkUse&, const InkUse&) = default;
};

// The fill that covers the whole widget, laid over whatever is behind it. A later call replaces it.
void declareSurface(QWidget* widget, const Ink& fill);
// An ink the widget draws (in some state), over its surface and `under`. Repeated uses are kept once.
void declareInk(QWidget* widget, const Ink& ink, Need need = Need::text, const Ink& under = Ink());
// Forgets the widget's inks, for a view that changes what it draws with.
void forgetInks(QWidget* widget);

std::optional<Ink> declaredSurface(const QWidget* widget);
QList<InkUse> declaredInks(const QWidget* widget);

} // namespace theme
