#pragma once

// The open tabs as dictation sees them: the active tab a test sets, and the texts delivered and
// the panels asked for.

#include "dictation/DictationHost.h"

#include <QStringList>
#include <optional>

namespace testsupport {

class FakeDictationHost final : public DictationHost {
public:
    std::optional<ActiveTab> activeTab() const override { return tab; }
    bool isShown() const override { return shown; }
    void pasteIntoPane(const QString& tabId, const QString& text) override {
        deliveries << QStringLiteral("pane %1: %2").arg(tabId, text);
    }
    void insertIntoEditor(int tabIndex, const QString& text) override {
        deliveries << QStringLiteral("editor %1: %2").arg(tabIndex).arg(text);
    }
    void showPermissionAlert() override { ++permissionAlerts; }
    void showPushToTalkTip() override { ++tips; }

    std::optional<ActiveTab> tab;
    bool shown = true;
    QStringList deliveries;
    int permissionAlerts = 0;
    int tips = 0;
};

} // namespace testsupport
