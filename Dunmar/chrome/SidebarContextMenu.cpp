/*
 * Builds the side panels' checkable menu from the one panel list and pops it up without blocking.
 * Each item captures its panel's id when it is built and calls the host's toggle with it.
 * popUpMenu hands ownership of the menu to Qt, and showSidebarContextMenu ties the open menu's
 * life to the view it was opened over.
 */
#include "chrome/SidebarContextMenu.h"

#include "chrome/SidePanelIds.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

std::unique_ptr<QMenu> sidebarContextMenu(SidebarMenuHost* host) {
    if (!host) return nullptr;
    auto menu = std::make_unique<QMenu>();
    for (const SidePanel panel : kSidePanels) {
        QAction* item = menu->addAction(sidePanelTitle(panel));
        item->setCheckable(true);
        item->setChecked(host->isSidebarPanelShown(sidePanelId(panel)));
        // The menu is the connection's context, so the connection goes with the menu. The host is
        // captured as a raw pointer and is not watched for deletion here.
        QObject::connect(item, &QAction::triggered, menu.get(),
                         [host, id = sidePanelId(panel)] { host->toggleSidebarPanel(id); });
    }
    return menu;
}

void popUpMenu(std::unique_ptr<QMenu> menu, const QPoint& globalPos) {
    if (!menu) return;
    // Ownership leaves the unique_ptr here. WA_DeleteOnClose deletes the menu once it closes, and
    // popup returns at once.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(globalPos);
}

void showSidebarContextMenu(QWidget* in, const QPoint& globalPos, SidebarMenuHost* host) {
    std::unique_ptr<QMenu> menu = sidebarContextMenu(host);
    if (!menu) return;
    // Closing the menu when `in` is destroyed also deletes it, through WA_DeleteOnClose, so a view
    // that goes away takes its open menu with it.
    if (in) QObject::connect(in, &QObject::destroyed, menu.get(), &QMenu::close);
    popUpMenu(std::move(menu), globalPos);
}
