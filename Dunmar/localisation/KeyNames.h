#pragma once

#include <QString>

// The name of a push-to-talk key of the settings' list (by its stored index) as the interface shows
// it, in the current language: "Right Ctrl", "Strg rechts", "F13".
QString pushToTalkKeyName(long long index);
