#pragma once

#include "actions/Action.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <string>

class EndingConsent;
class PaletteHost;
class PaletteSubsystem;
class PaneProcess;
class TerminalView;
namespace settings {
struct SettingKey;
}

// The palette's commands as one table, in the order the palette lists them: a command is one row,
// and what it performs, asks or calls is written in that row only. The table is checked against
// the action table when it compiles: every action has a command here or is named among those the
// palette leaves out, so that a new action cannot be forgotten by the palette unnoticed.
namespace palettecommands {

// What a command does when it is chosen, and so which fields of its row it reads.
enum class Does {
    perform,      // the controller performs `action`, as for its key
    performOnTab, // the same, while the tab the palette opened over is still on show
    call,         // `call` on the palette
    callOnTab,    // the same, while that tab is still on show
    onTerminal,   // `onTerminal` on that tab's terminal; nothing on an editor tab
    endProgram,   // `ending` on that terminal's program, once the user agreed to end it
    toggle,       // asks on or off for `setting`; the title shows which it is
    slider,       // asks a whole number from `low` to `high` for `setting`; the title shows `now`
    choice,       // asks one of `names` for `setting`; the title shows `now`
};

struct Row {
    // The title, read in the current language each time the list is built.
    std::string (*title)() = nullptr;
    Does does = Does::call;
    // The action performed, or whose keys a command that does it otherwise carries.
    std::optional<Action> action = std::nullopt;
    // The command carries the action's key combination, or these letters.
    bool carriesKeys = false;
    const char* letters = nullptr;
    void (*call)(PaletteSubsystem&) = nullptr;
    void (*onTerminal)(TerminalView&) = nullptr;
    bool (PaneProcess::*ending)(const EndingConsent&) = nullptr;
    const settings::SettingKey* setting = nullptr;
    // What the title shows after the name, as it is now; empty: the name alone.
    QString (*now)(PaletteHost&, const Row&) = nullptr;
    const QStringList& (*names)() = nullptr;
    // The title's value when the stored index lies outside `names`.
    const char* outside = nullptr;
    int low = 0;
    int high = 0;
};

// The rows, in the palette's order.
std::span<const Row> rows();

} // namespace palettecommands
