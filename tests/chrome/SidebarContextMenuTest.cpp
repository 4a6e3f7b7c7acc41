// The side panels' menu of a right click on the git panel.
#include "chrome/SidebarContextMenu.h"
#include "support/FakeSidebarMenuHost.h"

#include <QMenu>
#include <gtest/gtest.h>

// With no controller there is no menu. A fake host reporting only "picker" as shown yields three
// entries, in the order Git, WebPicker, SSH, with only the middle one checked.
TEST(SidebarContextMenu, ListsTheThreePanelsCheckedWhileShownAndTogglesThem) {
    EXPECT_EQ(sidebarContextMenu(nullptr), nullptr) << "no controller, no menu";
    testsupport::FakeSidebarMenuHost host;
    host.shown = {"picker"};
    std::unique_ptr<QMenu> menu = sidebarContextMenu(&host);
    ASSERT_TRUE(menu);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    QStringList titles;
    QList<bool> checked;
    for (QAction* item : items) {
        titles << item->text();
        checked << item->isChecked();
    }
    EXPECT_EQ(titles, QStringList({"Git", "WebPicker", "SSH"}));
    EXPECT_EQ(checked, QList<bool>({false, true, false}));
    // Triggering the first and third entries hands their keys to the host's toggle, in the order
    // they were triggered.
    items[0]->trigger();
    items[2]->trigger();
    EXPECT_EQ(host.toggled, QStringList({"git", "ssh"}));
}
