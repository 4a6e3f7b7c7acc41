/*
 * Forwards each request of the palette subsystem to the AppDelegate: window questions go to its
 * window and window controller, tab questions to its workspace, settings to its settings applier,
 * update calls to the updater in its services, and toasts to its generic toast. The host keeps
 * only references, so the AppDelegate and the Defaults must outlive it. installPaletteService
 * builds the subsystem around a new host and hands ownership of it to the app's services.
 */
#include "app/palette/PaletteServiceHost.h"

#include "app/AppDelegate.h"
#include "app/settings/SettingsApplier.h"
#include "app/window/ContentView.h"
#include "palette/PaletteSubsystem.h"

PaletteServiceHost::PaletteServiceHost(AppDelegate& app, Defaults& defaults)
    : app_(app), defaults_(defaults) {}

QWidget* PaletteServiceHost::mainWindow() const {
    return app_.window();
}

QWidget* PaletteServiceHost::contentView() const {
    return app_.contentView();
}

bool PaletteServiceHost::isWindowVisible() const {
    return app_.windowController().isWindowVisible();
}

// With no window there is nothing to bring forward, and the focus step is skipped too; otherwise
// the window is raised and activated before the active tab's terminal takes focus.
void PaletteServiceHost::activateAfterSnap() {
    QWidget* window = app_.window();
    if (!window) return;
    window->raise();
    window->activateWindow();
    app_.workspace().focusTerminalOfActiveTab();
}

void PaletteServiceHost::perform(Action action) {
    app_.perform(action);
}

void PaletteServiceHost::toggleHorizont() {
    app_.windowController().snapping().toggleHorizont();
}

void PaletteServiceHost::toggleVertical() {
    app_.windowController().snapping().toggleVertical();
}

int PaletteServiceHost::tabCount() const {
    return app_.workspace().tabs().count();
}

// Null when the workspace has no active tab.
TerminalView* PaletteServiceHost::activeTerminalView() const {
    const TabState* tab = app_.workspace().tabs().active();
    return tab ? tab->termView.data() : nullptr;
}

void PaletteServiceHost::applySetting(const QString& key, const QVariant& value) {
    app_.settingsApplier().apply(key, value);
}

void PaletteServiceHost::setCursorStyle(int style) {
    app_.settingsApplier().setCursorStyle(style);
}

// These three reach the updater through the app's services without a check, so it must already be
// set when the palette calls them.
void PaletteServiceHost::manualCheckForUpdate() {
    app_.services().updater->manualCheckForUpdate();
}

void PaletteServiceHost::installPendingUpdate() {
    app_.services().updater->installPendingUpdate();
}

std::optional<QString> PaletteServiceHost::pendingReleaseTag() const {
    return app_.services().updater->pendingReleaseTag();
}

void PaletteServiceHost::showToast(const LocText& badge, const LocText& text, const QColor& badgeColor,
                                   double dismissAfter, const QString& identifier) {
    app_.showGenericToast(badge, text, badgeColor, dismissAfter, identifier);
}

PaletteSubsystem& installPaletteService(AppDelegate& app, Defaults& defaults) {
    auto palette = std::make_unique<PaletteSubsystem>(std::make_unique<PaletteServiceHost>(app, defaults));
    // The reference is taken before the move empties the pointer; it stays valid because the move
    // passes on ownership while the subsystem stays where it is.
    PaletteSubsystem& result = *palette;
    app.services().palette = std::move(palette);
    return result;
}
