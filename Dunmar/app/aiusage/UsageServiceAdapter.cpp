/*
 * Builds the AI usage monitor as a `UsageService`. The adapter owns an `AIUsageManager` and the
 * popover controller built on it, and routes the manager's updates and failures to the popover and
 * its notices to a toast. The constructor puts the badge in the footer, loads the cached data and
 * starts polling at the stored interval when the show-usage setting is on. The overrides forward
 * straight to the manager or the popover.
 */
#include "app/aiusage/UsageServiceAdapter.h"

#include "aiusage/AIUsageBadge.h"
#include "aiusage/AIUsageManager.h"
#include "aiusage/AIUsagePopoverController.h"
#include "app/ToastService.h"
#include "app/settings/SettingsApplier.h"
#include "chrome/FooterBarView.h"
#include "localisation/Loc.h"
#include "platform/Defaults.h"
#include "settings/SettingsKeys.h"

namespace {

class UsageServiceAdapter final : public UsageService {
public:
    UsageServiceAdapter(Defaults& defaults, QWidget* contentView, FooterBarView* footer, ToastService& toasts)
        : manager_(defaults), popover_(manager_) {
        // Without a footer the badge stays null, and the popover is attached with none.
        AIUsageBadge* badge = nullptr;
        if (footer) {
            badge = new AIUsageBadge;
            footer->setUsageBadge(badge);
            footer->setUsageBadgeShown(defaults.boolean(settings::kShowAIUsage));
        }
        popover_.attach(contentView, badge);
        manager_.onUpdate = [this](const std::optional<AIUsageData>& data) { popover_.publish(data); };
        manager_.onFailure = [this] { popover_.publishFailure(); };
        // `toasts` is held by reference, so the ToastService must outlive this adapter.
        manager_.onNotice = [&toasts](const QString& text) {
            toasts.showGenericToast(Loc::toastUsage, text, QColor::fromRgbF(0.85f, 0.55f, 0.2f), 20.0,
                                    QStringLiteral("usageNoticeToast"));
        };
        // The callbacks are set before this, so anything the cached load or the polling reports
        // reaches the popover.
        manager_.loadCachedData();
        // The badge's shown state and polling are both decided by `kShowAIUsage`, so they start
        // out agreeing.
        if (defaults.boolean(settings::kShowAIUsage))
            manager_.startPolling(usagePollInterval(defaults.integer(settings::kAIUsageRefreshIndex)));
    }

    bool hasToken() const override { return manager_.hasToken(); }
    void startPolling(double intervalSeconds) override { manager_.startPolling(intervalSeconds); }
    void stopPolling() override { manager_.stopPolling(); }
    void updateInterval(double intervalSeconds) override { manager_.updateInterval(intervalSeconds); }
    void togglePopover() override { popover_.toggleUsagePopover(); }

private:
    // Asked from const paths (the settings panel's status row); reading the token only caches it.
    mutable AIUsageManager manager_;
    AIUsagePopoverController popover_;
};

} // namespace

std::unique_ptr<UsageService> makeUsageService(Defaults& defaults, QWidget* contentView,
                                               FooterBarView* footer, ToastService& toasts) {
    return std::make_unique<UsageServiceAdapter>(defaults, contentView, footer, toasts);
}
