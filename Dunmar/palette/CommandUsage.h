#pragma once

#include "palette/PaletteCommand.h"

#include <QString>
#include <vector>

class Defaults;

// How often each palette command has run, so that the palette opened with nothing typed offers the
// ones used most. Kept in the settings store as a dictionary from command to count, bounded in
// entries: a command used once long ago gives way to the ones in use.
namespace commandusage {

inline const QString kStoreKey = QStringLiteral("paletteCommandUses");
// The most commands counted; the least used goes first when another comes.
inline constexpr int kMaxCounted = 32;
// The most commands offered before anything is typed.
inline constexpr int kOffered = 5;

// What a command is counted under: its title without the value some titles show in parentheses
// ("Opacity (99%)" counts as "Opacity").
QString keyOf(const QString& title);

// One more run of the command titled `title`.
void record(Defaults& defaults, const QString& title);

// The commands of `commands` that have run, most used first (ties in list order), at most `limit`.
std::vector<PaletteCommand> mostUsed(const Defaults& defaults, const std::vector<PaletteCommand>& commands,
                                     int limit = kOffered);

} // namespace commandusage
