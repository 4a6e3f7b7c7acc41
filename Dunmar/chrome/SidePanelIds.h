#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The panels of the window's right column, in the one list the code takes them from: each row is
// the panel and the product name its menu item shows (the same in every language). The panel's id,
// written in the stored column order and passed between the column, the git panel's placement and
// the menus, is the row's name as written ("git", "picker", "ssh"). A new panel is one row; code
// that switches over the panels does not compile until it has a case for it.
#define DUNMAR_SIDE_PANELS(X) X(git, "Git") X(picker, "WebPicker") X(ssh, "SSH")

enum class SidePanel {
#define DUNMAR_SIDE_PANEL_ENUMERATOR(name, title) name,
    DUNMAR_SIDE_PANELS(DUNMAR_SIDE_PANEL_ENUMERATOR)
#undef DUNMAR_SIDE_PANEL_ENUMERATOR
};

inline constexpr SidePanel kSidePanels[] = {
#define DUNMAR_SIDE_PANEL_ELEMENT(name, title) SidePanel::name,
    DUNMAR_SIDE_PANELS(DUNMAR_SIDE_PANEL_ELEMENT)
#undef DUNMAR_SIDE_PANEL_ELEMENT
};

// The panel's id.
inline QString sidePanelId(SidePanel panel) {
    switch (panel) {
#define DUNMAR_SIDE_PANEL_ID(name, title)                                                                    \
    case SidePanel::name:                                                                                    \
        return QStringLiteral(#name);
        DUNMAR_SIDE_PANELS(DUNMAR_SIDE_PANEL_ID)
#undef DUNMAR_SIDE_PANEL_ID
    }
    return QString();
}

// The product name of the panel's menu item.
inline QString sidePanelTitle(SidePanel panel) {
    switch (panel) {
#define DUNMAR_SIDE_PANEL_TITLE(name, title)                                                                 \
    case SidePanel::name:                                                                                    \
        return QStringLiteral(title);
        DUNMAR_SIDE_PANELS(DUNMAR_SIDE_PANEL_TITLE)
#undef DUNMAR_SIDE_PANEL_TITLE
    }
    return QString();
}

// The panel an id names; none for an id outside the list.
inline std::optional<SidePanel> sidePanelNamed(const QString& id) {
    for (const SidePanel panel : kSidePanels)
        if (sidePanelId(panel) == id) return panel;
    return std::nullopt;
}

// Every panel's id, in the list's order.
inline QStringList sidePanelIds() {
    QStringList ids;
    for (const SidePanel panel : kSidePanels) ids << sidePanelId(panel);
    return ids;
}
