// What the settings panel and the reset to defaults ask of the program, answered by the applier
// from the parts it changes.
#include "app/SubsystemServices.h"
#include "app/ToastService.h"
#include "app/settings/PaneSettingsFromStore.h"
#include "app/settings/SettingsApplier.h"
#include "app/window/WindowController.h"
#include "bell/BellManager.h"
#include "app/workspace/Workspace.h"
#include "localisation/Loc.h"
#include "ssh/RemoteStreamService.h"
#include "terminalview/TerminalView.h"


namespace {

const QString kSettingsToastId = QStringLiteral("settingsMessage");
const QColor kSettingsToastColor = QColor::fromRgbF(0.85f, 0.35f, 0.3f);

} // namespace

// ---- What the panel asks -------------------------------------------------------------------------

void SettingsApplier::previewTheme(int index) {
    // Shown, never stored: leaving the chip previews the stored theme again.
    applyColorTheme(index);
}

bool SettingsApplier::hasAIUsageToken() const {
    return services_.usage->hasToken();
}

void SettingsApplier::startRemoteStreaming(const QString& pairingCode) {
    services_.remoteStream->start(pairingCode);
}

void SettingsApplier::stopRemoteStreaming() {
    services_.remoteStream->stop();
}

QString SettingsApplier::remoteStreamingStatus() const {
    return services_.remoteStream->statusText();
}

void SettingsApplier::watchRemoteStreaming(QObject* context, std::function<void()> onChange) {
    services_.remoteStream->onStatusChanged = [guard = QPointer<QObject>(context),
                                               onChange = std::move(onChange)] {
        if (guard) onChange();
    };
}

void SettingsApplier::ringBellForTest() {
    workspace_.bell().ringForTest();
}

void SettingsApplier::reloadBellSound() {
    workspace_.bell().reloadSound();
}

void SettingsApplier::showSettingsMessage(const LocText& text) {
    toasts_.showGenericToast(Loc::toastSettings, text, kSettingsToastColor,
                             ToastService::kDefaultDismissAfter, kSettingsToastId);
}

// ---- The reset to defaults ----------------------------------------------------------------------

void SettingsApplier::deleteCodeHostingToken() {
    services_.git->deleteCodeHostingToken();
}

void SettingsApplier::resetPanes() {
    // The panes take the settings the reset has just written, and keep their shells, their
    // programs and their screens: a reset of settings is no reason to end what the user runs.
    applyStoredToPanes();
}

// The window's part of the reset, with the panes' cursor and font and the material.
void SettingsApplier::resetWindow() {
    if (!window_.borderlessWindow()) return;
    setBackdropIntensity(0.96);
    for (TerminalView* view : workspace_.tabs().allTerminalViews()) {
        if (!view) continue;
        view->setUserCursorStyle(0);
        view->updateFontSize(10.0);
    }
    window_.resetWindow();
}

void SettingsApplier::finishReset() {
    workspace_.bars().showTabs();
    workspace_.bars().showFooter();
    onResetFinished();
}
