#pragma once

#include "terminalview/PaneSettings.h"

#include <QString>

class Defaults;

namespace settings {

// A pane's share of the settings as the store holds them. A value missing or stored in another type
// reads as the store reads it (the registered default), except that copying a selection stays on
// and the prompt theme is "default" unless a theme is stored.
PaneSettings paneSettingsFrom(const Defaults& store);

// The shell of a new tab: the offered shell at "defaultShellIndex"; any other index gives the
// first one.
QString defaultShellFrom(const Defaults& store);

} // namespace settings
