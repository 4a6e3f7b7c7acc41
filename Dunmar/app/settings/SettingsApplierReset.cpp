// What the settings panel and the reset to defaults ask of the program, answered by the applier
// from the parts it changes.
#include "app/SubsystemServices.h"
#include "app/ToastService.h"
#include "app/settings/PaneSettingsFromStore.h"
#include "app/settings/SettingsApplier.h"
#include "app/tabs/TerminalBellPane.h"
#include "app/window/WindowController.h"
#include "app/workspace/Workspace.h"
#include "bell/BellManager.h"
#include "chrome/ChromeAnimation.h"
#include "localisation/Loc.h"
#include "ssh/RemoteStreamService.h"
#include "terminalview/TerminalView.h"

#include <QTimer>
#include <csignal>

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
    // The panes take the settings the reset has just written; their next shells start with them.
    applyStoredToPanes();
    for (const TabState& tab : workspace_.tabs().tabs()) {
        SplitContainer* c = tab.splitContainer;
        if (!c || !c->isSplit()) continue;
        TerminalView* second = c->secondaryView();
        if (second && second->childPid() >= 1) ::kill(second->childPid(), SIGHUP);
        if (TerminalView* removed = c->unsplit()) {
            workspace_.bell().paneClosed(TerminalBellPane::of(removed));
            QTimer::singleShot(SplitContainer::kUnsplitFadeOutMs + 50, removed,
                               [removed] { removed->deleteLater(); });
        }
    }
    workspace_.bars().showSplitState();
    // Every remaining pane starts over with an empty screen and no scrollback.
    for (TerminalView* view : workspace_.tabs().allTerminalViews()) {
        view->terminal().clearScrollback();
        view->terminal().process(std::string_view("\x1b[H\x1b[2J"));
        view->setSmoothScrollY(0);
        view->markDirty();
    }
}

void SettingsApplier::closeTabsForReset() {
    TabList& tabs = workspace_.tabs();
    // From the last tab down to the second; an editor with unsaved changes stays open, unasked, so
    // that the reset never costs the user their work.
    for (int i = tabs.count() - 1; i >= 1; --i) {
        const TabState& tab = tabs.at(i);
        if (tab.type == TabType::editor && tab.editorDirty) continue;
        if (tab.termView && tab.termView->childPid() >= 1) ::kill(tab.termView->childPid(), SIGHUP);
        workspace_.closeTabWithoutAsking(i);
    }
    if (tabs.isEmpty()) return;
    if (tabs.activeTab() != 0) {
        tabs.setActiveTab(0);
        workspace_.pages().hideAllBut(0);
    }
    if (QWidget* page = tabs.at(0).page()) {
        page->show();
        chrome::setWidgetAlpha(page, 1.0);
        workspace_.pages().putOnTop(page);
    }
    workspace_.focusActivePage();
}

void SettingsApplier::restartFirstShell() {
    const TabList& tabs = workspace_.tabs();
    if (tabs.isEmpty()) return;
    // The pane hangs up its shell itself before it starts the new one.
    if (TerminalView* view = tabs.at(0).termView) view->switchShell(settings::defaultShellFrom(store_));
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
