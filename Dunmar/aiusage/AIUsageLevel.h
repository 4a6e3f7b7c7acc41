#pragma once

#include "theme/UiColors.h"

#include <QColor>
#include <QString>

namespace aiusage {

// The colour of a percentage, the same in the badge and the bars: red from 80, orange from 50,
// green below.
theme::Ink levelColor(double percent);

// A usage as the badge and the bars show it: whole percent, truncated toward zero (79.9 is still
// under the 80 that turns it red); nothing below 0, and from 1000 on only that it is over 999, so
// that no answer, however large, overflows the number shown.
struct ShownPercent {
    static constexpr qint64 kMax = 999;
    qint64 value = 0;
    bool over = false;
};
ShownPercent shownPercent(double percent);
// "42%", or ">999%".
QString percentText(double percent);

} // namespace aiusage
