#pragma once

// Conversions between the engine's colour and image types and Qt's.

#include "engine/Colors.h"
#include "engine/Sixel.h"
#include "engine/Terminal.h"
#include "theme/UiColors.h"

#include <QColor>
#include <cstdint>
#include <memory>
#include <vector>

// The engine's colours in Qt: the one conversion the whole program uses.
using theme::toQColor;
inline QColor toQColor(const RGB& c) {
    return QColor(c.r, c.g, c.b);
}
