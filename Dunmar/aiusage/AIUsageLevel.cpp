/*
 * Turns a usage percentage into its level colour, and into the whole number and the text the badge
 * and bars show.
 */
#include "aiusage/AIUsageLevel.h"

#include "chrome/ChromeStyle.h"

#include <cmath>

namespace aiusage {

theme::Ink levelColor(double percent) {
    if (percent >= 80) return UiRole::red;
    if (percent >= 50) return UiRole::orange;
    return UiRole::green;
}

ShownPercent shownPercent(double percent) {
    // Not a number, or below zero: nothing used.
    if (!(percent > 0)) return {};
    // 999.5 stays below 1000 and shows as "999%". Any value from 1000 up shows as ">999%".
    if (percent >= ShownPercent::kMax + 1) return {ShownPercent::kMax, true};
    return {static_cast<qint64>(std::trunc(percent)), false};
}

QString percentText(double percent) {
    const ShownPercent shown = shownPercent(percent);
    return (shown.over ? QStringLiteral(">%1%") : QStringLiteral("%1%")).arg(shown.value);
}

} // namespace aiusage
