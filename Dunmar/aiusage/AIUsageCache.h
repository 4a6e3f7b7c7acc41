#pragma once

#include "aiusage/AIUsageData.h"

#include <QString>
#include <optional>

class Defaults;

// The last answer of the usage endpoint, kept in the settings file for the next start: one text
// holding the answer as a JSON object.
namespace aiusagecache {

inline const QString kKey = QStringLiteral("aiUsageDataCache");

// The kept answer. One that cannot be read (no text, no object, a member of the wrong type) is
// moved aside (Defaults::setAside), where it stays as it was, and the answer is none.
std::optional<AIUsageData> load(Defaults& defaults);
// Keeps `data` in place of the kept answer, with the members the kept one held that this program
// does not know (a later version's) put back as they were written.
void store(Defaults& defaults, const AIUsageData& data);

} // namespace aiusagecache
