#pragma once

#include "palette/PaletteHost.h"
#include "palette/PaletteService.h"

#include <functional>
#include <memory>

class ActionHandler;
class SettingsApplier;
class ToastService;
class UpdaterService;
class WindowController;
class Workspace;

// The program as the palette, the search, the changelog viewer and the diagnostics panels see it:
// the window, the tabs, the settings store and applier, the commands, the updater and the toasts.
class PaletteServiceAdapter final : public PaletteHost {
public:
    struct Owners {
        WindowController& window;
        Workspace& workspace;
        ActionHandler& actions;
        Defaults& defaults;
        SettingsApplier& settings;
        UpdaterService& updater;
        ToastService& toasts;
        // The usage badge's popover, which the usage service (made later) opens.
        std::function<void()> toggleUsagePopover;
    };
    explicit PaletteServiceAdapter(Owners owners) : o_(owners) {}

    QWidget* mainWindow() const override;
    QWidget* contentView() const override;
    bool isWindowVisible() const override;
    void activateAfterSnap() override;
    void perform(Action action) override;
    void toggleHorizont() override;
    void toggleVertical() override;
    int tabCount() const override;
    TerminalView* activeTerminalView() const override;
    late::Target activeTab() const override;
    void endProgramOf(TerminalView& view, ProgramEnding action) override;
    Defaults& defaults() override { return o_.defaults; }
    void applySetting(const QString& key, const QVariant& value) override;
    void setCursorStyle(int style) override;
    void manualCheckForUpdate() override;
    void installPendingUpdate() override;
    std::optional<QString> pendingReleaseTag() const override;
    void toggleUsagePopover() override;
    void showToast(const LocText& badge, const LocText& text, const QColor& badgeColor, double dismissAfter,
                   const QString& identifier) override;

private:
    Owners o_;
};

// The palette subsystem as the controller's service, with the adapter above as its host.
std::unique_ptr<PaletteService> makePaletteService(PaletteServiceAdapter::Owners owners);
