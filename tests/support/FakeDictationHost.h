#pragma once

// The open tabs as dictation sees them: the active tab a test sets, the targets it has let go, and
// the texts delivered and the panels asked for.

#include "dictation/DictationHost.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace testsupport {

class FakeDictationHost final : public DictationHost {
public:
    std::optional<ActiveTab> activeTab() const override { return tab; }
    bool isShown() const override { return shown; }
    std::optional<TargetGone> whatWent(const DictationTarget& target) const override {
        if (!gone.contains(target.id)) return std::nullopt;
        return gone.value(target.id);
    }
    std::optional<TargetGone> deliver(const DictationTarget& target, const QString& text) override {
        if (const std::optional<TargetGone> why = whatWent(target)) return why;
        deliveries << QStringLiteral("%1 %2: %3")
                          .arg(target.kind == DictationTarget::Kind::editor ? QStringLiteral("editor")
                                                                            : QStringLiteral("pane"),
                               target.id, text);
        return std::nullopt;
    }
    void showPermissionAlert() override { ++permissionAlerts; }
    void showPushToTalkTip() override { ++tips; }

    std::optional<ActiveTab> tab;
    bool shown = true;
    // The ids of the panes and documents that went, with what of them went.
    QHash<QString, TargetGone> gone;
    QStringList deliveries;
    int permissionAlerts = 0;
    int tips = 0;
};

} // namespace testsupport
