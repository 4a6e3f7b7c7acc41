#pragma once

// The side panels as their menu sees them: which are shown, as plain state, and the toggles asked
// for, in order.

#include "chrome/SidebarContextMenu.h"

#include <QSet>
#include <QStringList>

namespace testsupport {

class FakeSidebarMenuHost final : public SidebarMenuHost {
public:
    QSet<QString> shown;
    QStringList toggled;

    bool isSidebarPanelShown(const QString& id) const override { return shown.contains(id); }
    void toggleSidebarPanel(const QString& id) override { toggled << id; }
};

} // namespace testsupport
