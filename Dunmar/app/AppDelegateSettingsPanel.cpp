// What the settings panel and the reset to defaults ask of the controller.
#include "app/AppDelegate.h"
#include "app/window/ContentView.h"
#include "app/settings/SettingsApplier.h"
#include "app/settings/SettingsPanelController.h"
#include "bell/BellManager.h"
#include "ssh/RemoteStreamService.h"

#include <QPointer>


namespace {

// Every settings message uses this one toast id.
const QString kSettingsToastId = QStringLiteral("settingsMessage");
const QColor kSettingsToastColor = QColor::fromRgbF(0.85f, 0.35f, 0.3f);

} // namespace

// ---- What the panel asks -------------------------------------------------------------------------

bool AppDelegate::hasAIUsageToken() const {
    return services_.usage->hasToken();
}

void AppDelegate::startRemoteStreaming(const QString& pairingCode) {
    services_.remoteStream->start(pairingCode);
}

void AppDelegate::stopRemoteStreaming() {
    services_.remoteStream->stop();
}

QString AppDelegate::remoteStreamingStatus() const {
    return services_.remoteStream->statusText();
}

void AppDelegate::watchRemoteStreaming(QObject* context, std::function<void()> onChange) {
    // Assigning replaces any earlier watcher, so only the last caller is told of changes. The
    // QPointer guard makes the closure do nothing once the watching object is destroyed, so a
    // closed panel's callback is never run.
    services_.remoteStream->onStatusChanged = [guard = QPointer<QObject>(context), onChange = std::move(onChange)] {
        if (guard) onChange();
    };
}

void AppDelegate::previewTheme(int index) {
    settingsApplier_->previewTheme(index);
}

void AppDelegate::ringBellForTest() {
    bell().ringForTest();
}

void AppDelegate::reloadBellSound() {
    bell().reloadSound();
}

// Shown with the default dismiss delay under the shared settings id, in the settings colour.
void AppDelegate::showSettingsMessage(const QString& text) {
    showGenericToast(QStringLiteral("SETTINGS"), text, kSettingsToastColor,
                     ToastService::kDefaultDismissAfter, kSettingsToastId);
}

// ---- The reset to defaults ----------------------------------------------------------------------

void AppDelegate::deleteCodeHostingToken() {
    // The token removal is left to the git service.
    services_.git->deleteCodeHostingToken();
}

void AppDelegate::resetPanes() {
    // The panes take the settings the reset has just written; their next shells start with them.
    settingsApplier_->applyStoredToPanes();
    workspace_->closeSplitsAndClearPanes();
}

void AppDelegate::closeTabsForReset() {
    workspace_->closeTabsForReset();
}

void AppDelegate::restartFirstShell() {
    workspace_->restartFirstShell();
}

// Redraws the header's tabs and the footer from the workspace as it now stands, then hides the
// settings panel.
void AppDelegate::finishReset() {
    workspace_->updateHeaderTabs();
    workspace_->updateFooter();
    settingsPanel_->hide();
}
