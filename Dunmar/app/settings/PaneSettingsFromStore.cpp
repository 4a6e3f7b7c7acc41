/*
 * Builds a terminal pane's settings and the new-tab shell from the settings store, turning
 * out-of-range or wrongly typed stored values into usable ones.
 */
#include "app/settings/PaneSettingsFromStore.h"

#include "platform/Defaults.h"
#include "platform/Shells.h"
#include "settings/SettingsKeys.h"

#include <QMetaType>
#include <algorithm>
#include <climits>

namespace settings {

PaneSettings paneSettingsFrom(const Defaults& store) {
    PaneSettings pane;
    pane.fontSize = store.doubleValue(kTerminalFontSize);
    pane.fontFamily = store.integer(kFontFamily);
    // The stored integer is 64-bit, so it is clamped before narrowing: a stored 5000000000 becomes
    // INT_MAX rather than wrapping.
    pane.cursorStyle = int(std::clamp<qint64>(store.integer(kCursorStyle), INT_MIN, INT_MAX));
    pane.cursorBlink = store.boolean(kCursorBlink);
    // The setting is on unless the user turned it off.
    const QVariant copy = store.object(kCopyOnSelect);
    // Only a stored Boolean counts; a stored text such as "false" still reads as on.
    pane.copyOnSelect = copy.typeId() == QMetaType::Bool ? copy.toBool() : true;
    pane.syntaxHighlighting = store.boolean(kSyntaxHighlighting);
    pane.promptTheme = store.object(kPromptTheme).isValid() ? store.string(kPromptTheme) : QStringLiteral("default");
    pane.promptThemeChosen = store.hasStoredValue(kPromptTheme);
    return pane;
}

QString defaultShellFrom(const Defaults& store) {
    const QList<shells::Shell>& offered = shells::offered();
    const qint64 index = store.integer(kDefaultShellIndex);
    // An index outside the offered list, such as 7 with three shells, falls back to the first
    // shell.
    return offered[index >= 0 && index < offered.size() ? index : 0].path;
}

} // namespace settings
