/*
 * Pure functions that build tab titles. A tab shows its name if it has one, otherwise the last
 * folder of its shell's directory, with "~" for home or an unknown folder. An editor tab with
 * unsaved changes gets a bullet before its title.
 */
#include "app/tabs/TabTitle.h"

#include "app/tabs/TabList.h"

#include <QDir>

QString directoryTitle(const QString& directory, const QString& homeDirectory) {
    const QString dir = QDir::cleanPath(directory);
    // Both paths are cleaned, so "/home/u/" matches "/home/u". An empty home directory matches
    // nothing.
    if (!homeDirectory.isEmpty() && dir == QDir::cleanPath(homeDirectory)) return QStringLiteral("~");
    // The root has nothing after its slash, so it keeps "/" as its title.
    if (dir == QLatin1String("/")) return dir;
    // "/a/b" gives "b"; a path with no slash gives lastIndexOf -1, so mid(0) returns the whole
    // path.
    return dir.mid(dir.lastIndexOf(QLatin1Char('/')) + 1);
}

bool showsName(const std::optional<QString>& customName) {
    // A name of only blanks counts as no name.
    return customName && !customName->trimmed().isEmpty();
}

QString tabTitle(const std::optional<QString>& customName, const std::optional<QString>& shellDirectory,
                 const QString& homeDirectory, bool editorDirty) {
    QString title;
    if (showsName(customName))
        title = *customName;
    else if (shellDirectory)
        title = directoryTitle(*shellDirectory, homeDirectory);
    else
        title = QStringLiteral("~");
    return editorDirty ? QStringLiteral("\u2022 ") + title : title;
}

QStringList tabTitles(const TabList& tabs,
                      const std::function<std::optional<QString>(int index)>& shellDirectory,
                      const QString& homeDirectory) {
    QStringList titles;
    for (int i = 0; i < tabs.count(); ++i) {
        const TabState& tab = tabs.at(i);
        const std::optional<QString> dir =
            showsName(tab.customName) || !shellDirectory ? std::nullopt : shellDirectory(i);
        titles << tabTitle(tab.customName, dir, homeDirectory, tab.editorDirty);
    }
    return titles;
}

QStringList unsavedEditorTitles(const TabList& tabs, const QString& homeDirectory) {
    QStringList titles;
    for (const TabState& tab : tabs.tabs())
        if (tab.type == TabType::editor && tab.editorDirty)
            titles << tabTitle(tab.customName, std::nullopt, homeDirectory, false);
    return titles;
}
