#pragma once

#include "app/window/WindowBackdrop.h"
#include "platform/RequiredWire.h"
#include "settings/SettingsHost.h"
#include "settings/SettingsKeys.h"
#include "terminalview/PaneSettings.h"
#include "theme/ThemeColors.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class ContentView;
class Defaults;
class EditorView;
class FooterBarView;
class HeaderBarView;
class ToastService;
class WindowController;
class Workspace;
struct SubsystemServices;

// The usage monitor's polling interval in seconds for "aiUsageRefreshIndex": 5, 10 or 30 minutes.
double usagePollInterval(qint64 index);
class SettingsOverlay;

// Carries a changed setting into the running program: the window, every terminal pane, the bell,
// the shells, the usage polling and the update check. It is the one path a setting takes after the
// panel (or anything else) has stored it: the caller stores, then calls `apply`. The store's own
// change signal is not a second trigger: the panel stores every step of a slider drag but reports
// at most once a frame, and the reset writes every key before it puts the window and panes back
// as a whole. It changes the objects it is given itself, and answers what the settings panel and
// the reset to defaults ask of the program (`SettingsHost`).
class SettingsApplier : public QObject, public SettingsHost {
    Q_OBJECT
    // The closures below that its owner must set; checked once the wiring is done.
    RequiredWires wires_;

public:
    // `store` holds the settings; the tabs, the window, the toasts and the later subsystems'
    // services are what a setting changes. All must outlive the applier.
    SettingsApplier(Defaults& store, Workspace& workspace, WindowController& window, ToastService& toasts,
                    SubsystemServices& services, QObject* parent = nullptr);

    // The window's content, where the material behind it is made, and the bars whose badge and
    // tooltip follow settings. Until then the window's settings change only the window.
    void attach(ContentView* content, HeaderBarView* header, FooterBarView* footer);
    // The material behind the content; none before `attach`.
    WindowBackdrop* backdrop() const { return backdrop_; }

    // The open settings panel, whose switches follow a setting the applier changes itself.
    void setOpenPanel(std::function<SettingsOverlay*()> openPanel) { openPanel_ = std::move(openPanel); }
    // The closures of this class that must be set before it is used.
    const RequiredWires& requiredWires() const { return wires_; }
    // The reset is done: the settings panel closes.
    Required<void()> onResetFinished{wires_, "onResetFinished"};

    // At launch: follows the desktop's light or dark palette, keeps editors in the active theme's
    // colours and shows a stored colour theme other than the default.
    void applyAtLaunch();

    // Applies a changed setting. The caller has stored the value already; only the prompt theme's
    // name, the exclusive pair "alwaysOnTop"/"hideOnDeactivate", a launch-at-login switch that
    // could not be carried out (set back, and the user told) and the reset ("resetDefaults") write
    // settings here. An unknown key, or a value of another type than the key takes, changes
    // nothing, except "colorTheme" (dark), "showAIUsage" (hidden) and "aiUsageRefreshIndex"
    // (600 s).
    void apply(const QString& key, const QVariant& value);

    // The panes' share of the stored settings: what a new pane starts with.
    PaneSettings paneSettings() const;
    // Hands every pane its share of the stored settings (after the reset has rewritten them).
    void applyStoredToPanes();

    // Stores a cursor style and shows it in every pane.
    void setCursorStyle(int style);

    // The desktop's light or dark appearance changed: only the theme that follows it changes.
    void followDesktopAppearance();
    // Names the stored push-to-talk key where the program shows it (the microphone's tooltip).
    void refreshPushToTalkKey();

    // Gives an editor the active theme's colours.
    static void applyEditorTheme(EditorView* editor);

    // ---- SettingsHost (SettingsApplierReset.cpp) -----------------------------------------------------
    void previewTheme(int index) override;
    bool hasAIUsageToken() const override;
    void startRemoteStreaming(const QString& pairingCode) override;
    void stopRemoteStreaming() override;
    QString remoteStreamingStatus() const override;
    void watchRemoteStreaming(QObject* context, std::function<void()> onChange) override;
    void ringBellForTest() override;
    void reloadBellSound() override;
    void showSettingsMessage(const LocText& text) override;
    void deleteCodeHostingToken() override;
    void resetPanes() override;
    void resetWindow() override;
    void finishReset() override;

private:
    void apply(const settings::SettingKey& key, const QVariant& value);
    // Changes every pane's settings by `change` and hands them back to the pane.
    void updatePanes(const std::function<void(PaneSettings&)>& change);
    void applyColorTheme(qint64 index);
    void typePromptTheme(const QString& name);
    void setAutoStart(bool enabled);
    void updatePanelToggle(const settings::SettingKey& key, bool value);
    void setBackdropIntensity(double intensity);
    void setBackdropMaterial(VisualMaterial material, bool lightAppearance);
    void setUsageBadgeVisible(bool visible);

    Defaults& store_;
    Workspace& workspace_;
    WindowController& window_;
    ToastService& toasts_;
    SubsystemServices& services_;
    QPointer<WindowBackdrop> backdrop_;
    QPointer<HeaderBarView> header_;
    QPointer<FooterBarView> footer_;
    std::function<SettingsOverlay*()> openPanel_;
};
