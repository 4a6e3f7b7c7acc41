/*
 * Answers the palette's questions and requests by passing each one to the owner that handles it:
 * the window, the workspace, the actions, the settings, the updater or the toasts, all held in o_.
 * makePaletteService builds an adapter from those owners and wraps it in a PaletteSubsystem, which
 * it hands to the caller.
 */
#include "app/palette/PaletteServiceAdapter.h"

#include "actions/ActionHandler.h"
#include "app/ToastService.h"
#include "app/settings/SettingsApplier.h"
#include "app/window/WindowController.h"
#include "app/workspace/Workspace.h"
#include "palette/PaletteSubsystem.h"
#include "updater/UpdaterService.h"

QWidget* PaletteServiceAdapter::mainWindow() const {
    return o_.window.borderlessWindow();
}

QWidget* PaletteServiceAdapter::contentView() const {
    const BorderlessWindow* window = o_.window.borderlessWindow();
    // With no window there is no content view, and null is returned.
    return window ? window->content() : nullptr;
}

bool PaletteServiceAdapter::isWindowVisible() const {
    return o_.window.isWindowVisible();
}

void PaletteServiceAdapter::activateAfterSnap() {
    QWidget* window = mainWindow();
    // Raising and activating the window, then focusing the active tab's terminal, sends the keys
    // to the terminal after a snap.
    if (!window) return;
    window->raise();
    window->activateWindow();
    o_.workspace.focusTerminalOfActiveTab();
}

void PaletteServiceAdapter::perform(Action action) {
    o_.actions.perform(action);
}

void PaletteServiceAdapter::toggleHorizont() {
    o_.window.snapping().toggleHorizont();
}

void PaletteServiceAdapter::toggleVertical() {
    o_.window.snapping().toggleVertical();
}

int PaletteServiceAdapter::tabCount() const {
    return o_.workspace.tabs().count();
}

TerminalView* PaletteServiceAdapter::activeTerminalView() const {
    // The pane drawn active, as for every key: a split's second pane when it is the chosen one.
    return o_.workspace.tabs().activePane();
}

// Returns an empty target when there is no active tab or it has no page.
late::Target PaletteServiceAdapter::activeTab() const {
    const TabState* tab = o_.workspace.tabs().active();
    QWidget* page = tab ? tab->page() : nullptr;
    if (!page) return {};
    const QPointer<QWidget> shown(page);
    const TabList& tabs = o_.workspace.tabs();
    // The target counts as shown only while the page still exists and is still the active tab's
    // page, so switching tabs or closing this one ends it.
    return late::Target(page).whileShown([&tabs, shown] {
        const TabState* active = tabs.active();
        return shown && active && active->page() == shown;
    });
}

void PaletteServiceAdapter::endProgramOf(TerminalView& view, ProgramEnding action) {
    // The ending goes through the workspace's endings, so the user is asked first while a program
    // runs.
    o_.workspace.endings().endProgramOf(&view, std::move(action));
}

void PaletteServiceAdapter::applySetting(const QString& key, const QVariant& value) {
    o_.settings.apply(key, value);
}

void PaletteServiceAdapter::setCursorStyle(int style) {
    o_.settings.setCursorStyle(style);
}

void PaletteServiceAdapter::manualCheckForUpdate() {
    o_.updater.manualCheckForUpdate();
}

void PaletteServiceAdapter::installPendingUpdate() {
    o_.updater.installPendingUpdate();
}

std::optional<QString> PaletteServiceAdapter::pendingReleaseTag() const {
    return o_.updater.pendingReleaseTag();
}

void PaletteServiceAdapter::toggleUsagePopover() {
    // The popover callback is optional; when it is unset, nothing happens.
    if (o_.toggleUsagePopover) o_.toggleUsagePopover();
}

void PaletteServiceAdapter::showToast(const LocText& badge, const LocText& text, const QColor& badgeColor,
                                      double dismissAfter, const QString& identifier) {
    o_.toasts.showGenericToast(badge, text, badgeColor, dismissAfter, identifier);
}

std::unique_ptr<PaletteService> makePaletteService(PaletteServiceAdapter::Owners owners) {
    return std::make_unique<PaletteSubsystem>(std::make_unique<PaletteServiceAdapter>(owners));
}
