#include "aiusage/AIUsageLevel.h"

#include "chrome/ChromeStyle.h"

namespace aiusage {

theme::Ink levelColor(double percent) {
    if (percent >= 80) return UiRole::red;
    if (percent >= 50) return UiRole::orange;
    return UiRole::green;
}

} // namespace aiusage
