#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TabList;

// Whether a tab's name is what its title shows: a name with nothing to read (empty, or only
// spaces, as a settings file edited by hand may hold) leaves the tab its folder's title.
bool showsName(const std::optional<QString>& customName);

// The title a tab shows in the strip: the user's name when set (an editor tab's holds its file
// name); else, for a tab whose shell runs, its folder ("~" for the home folder, else the folder's
// last path component); else "~". A modified editor tab gets the prefix "• ".
QString tabTitle(const std::optional<QString>& customName, const std::optional<QString>& shellDirectory,
                 const QString& homeDirectory, bool editorDirty);

// "~" for the home folder, else the folder's last path component ("/" for the root).
QString directoryTitle(const QString& directory, const QString& homeDirectory);

// The titles of every tab in order. `shellDirectory` gives the current folder of a tab's primary
// shell, or none when the tab has no running shell (no pane, or a process id below 1).
QStringList tabTitles(const TabList& tabs,
                      const std::function<std::optional<QString>(int index)>& shellDirectory,
                      const QString& homeDirectory);

// The titles of the editor tabs with unsaved changes, in tab order, without the strip's "• " mark.
QStringList unsavedEditorTitles(const TabList& tabs, const QString& homeDirectory);
