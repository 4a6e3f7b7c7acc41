#include "app/settings/SettingsApplier.h"

#include "aiusage/UsageService.h"
#include "app/EventHook.h"
#include "app/SubsystemServices.h"
#include "app/settings/PaneSettingsFromStore.h"
#include "app/window/ContentView.h"
#include "app/window/WindowBackdrop.h"
#include "app/window/WindowController.h"
#include "app/workspace/Workspace.h"
#include "chrome/ChromeStyle.h"
#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"
#include "editor/EditorView.h"
#include "localisation/KeyNames.h"
#include "localisation/Loc.h"
#include "platform/Defaults.h"
#include "platform/PushToTalkKeys.h"
#include "settings/Autostart.h"
#include "settings/PromptThemes.h"
#include "settings/SettingsHost.h"
#include "settings/SettingsOverlay.h"
#include "settings/SettingsReset.h"
#include "terminalview/ShellList.h"
#include "terminalview/TerminalView.h"
#include "theme/ApplicationStyle.h"
#include "theme/ThemeColors.h"
#include "theme/ThemeNotifier.h"
#include "theme/UiColors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPalette>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

using settings::SettingId;
using settings::SettingKey;

namespace {

// How often the usage monitor polls, by "aiUsageRefreshIndex": 5, 10 or 30 minutes.
constexpr double kUsageIntervals[] = {300, 600, 1800};

// A value as the number a slider reports; integers count, Booleans, texts and non-numbers do not.
std::optional<double> numberOf(const QVariant& value) {
    if (!Defaults::isNumber(value)) return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

// A value as the index a choice reports; only integers count.
std::optional<qint64> integerOf(const QVariant& value) {
    if (!Defaults::isInteger(value)) return std::nullopt;
    return value.toLongLong();
}

std::optional<bool> booleanOf(const QVariant& value) {
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

// Whether the desktop is light: its own palette says, which the application style keeps track of
// under the palette the application sets for its theme.
bool desktopPaletteIsLight() {
    return theme::ThemeNotifier::shared().desktopIsLight();
}

// Whether the material of a colour-theme choice takes the light appearance: the light theme does,
// the desktop's theme when the desktop is light, the others never.
bool lightAppearanceFor(qint64 index) {
    if (index == 1) return true;
    if (index == 3) return systemAppearanceIsLight();
    return false;
}

} // namespace

double usagePollInterval(qint64 index) {
    // The panel and the palette never give a negative index; one counts as the shortest interval.
    return kUsageIntervals[std::clamp<qint64>(index, 0, 2)];
}

SettingsApplier::SettingsApplier(Defaults& store, Workspace& workspace, WindowController& window,
                                 ToastService& toasts, SubsystemServices& services, QObject* parent)
    : QObject(parent), store_(store), workspace_(workspace), window_(window), toasts_(toasts),
      services_(services) {}

void SettingsApplier::attach(ContentView* content, HeaderBarView* header, FooterBarView* footer) {
    header_ = header;
    footer_ = footer;
    if (content && !backdrop_) {
        backdrop_ = new WindowBackdrop(content);
        backdrop_->setMaterial(activeTheme.visualMaterial, false);
        backdrop_->setIntensity(store_.doubleValue(settings::kBlurIntensity));
        backdrop_->show();
    }
}

// ---- Launch ----------------------------------------------------------------------------------------

void SettingsApplier::applyAtLaunch() {
    // Menus, tooltips and Qt's dialogs take the theme's colours from here on.
    theme::installApplicationStyle();
    setSystemAppearanceIsLight(desktopPaletteIsLight);
    const QPointer<SettingsApplier> self(this);
    setApplyThemeHook([self](const TerminalTheme&, const ThemeEditorColors&) {
        if (!self) return;
        for (EditorView* editor : self->workspace_.tabs().editorViews()) applyEditorTheme(editor);
    });
    // A desktop switching between light and dark: a colour theme that follows the desktop follows it.
    connect(&theme::ThemeNotifier::shared(), &theme::ThemeNotifier::desktopAppearanceChanged, this, [self] {
        if (self && self->store_.integer(settings::kColorTheme) == 3) self->apply(settings::kColorTheme, 3);
    });

    const qint64 colorTheme = store_.integer(settings::kColorTheme);
    if (colorTheme != 0) apply(settings::kColorTheme, colorTheme);
}

// ---- Applying a setting ------------------------------------------------------------------------------

void SettingsApplier::apply(const QString& key, const QVariant& value) {
    if (key == settings::kResetDefaults) {
        settings::resetToDefaults(store_, *this);
        // Every value the reset wrote takes effect now, not where it is next read: a light theme
        // on screen under a panel that says dark is no reset.
        for (const SettingKey* setting : settings::allSettings())
            apply(*setting, store_.object(setting->name));
        return;
    }
    if (const SettingKey* setting = settings::findSetting(key)) apply(*setting, value);
}

void SettingsApplier::apply(const SettingKey& key, const QVariant& value) {
    switch (key.id) {
    case SettingId::windowOpacity:
        if (const auto opacity = numberOf(value); opacity && window_.borderlessWindow())
            window_.borderlessWindow()->setWindowOpacity(*opacity);
        break;
    case SettingId::blurIntensity:
        if (const auto intensity = numberOf(value)) setBackdropIntensity(*intensity);
        break;
    case SettingId::terminalFontSize:
        // The value as given: a slider's last report is the size the user let go at.
        if (const auto size = numberOf(value))
            updatePanes([&](PaneSettings& pane) { pane.fontSize = *size; });
        break;
    case SettingId::cursorBlink: {
        const bool blink = store_.boolean(settings::kCursorBlink);
        updatePanes([&](PaneSettings& pane) { pane.cursorBlink = blink; });
        break;
    }
    case SettingId::cursorStyle:
        if (const auto style = integerOf(value)) {
            const int clamped = int(std::clamp<qint64>(*style, INT_MIN, INT_MAX));
            updatePanes([&](PaneSettings& pane) { pane.cursorStyle = clamped; });
        }
        break;
    case SettingId::alwaysOnTop: {
        const auto onTop = booleanOf(value);
        if (!onTop) break;
        window_.applyWindowLevel();
        // Hiding when the program loses the keyboard and floating above every window exclude
        // each other.
        if (*onTop) {
            store_.setValue(settings::kHideOnDeactivate, false);
            updatePanelToggle(settings::kHideOnDeactivate, false);
        }
        break;
    }
    case SettingId::followAllSpaces:
        if (booleanOf(value)) window_.applyFollowAllSpaces();
        break;
    case SettingId::autoDim:
        // Turning dimming off brings a dimmed window back to its opacity.
        if (const auto dim = booleanOf(value); dim && !*dim && !window_.isWindowKey())
            window_.restoreWindowOpacity();
        break;
    case SettingId::hideOnClickOutside:
        if (const auto hide = booleanOf(value)) window_.setClickOutsideMonitorEnabled(*hide);
        break;
    case SettingId::hideOnDeactivate:
        if (booleanOf(value).value_or(false)) {
            store_.setValue(settings::kAlwaysOnTop, false);
            window_.applyWindowLevel();
            updatePanelToggle(settings::kAlwaysOnTop, false);
        }
        break;
    case SettingId::autoStartEnabled:
        if (const auto enabled = booleanOf(value)) setAutoStart(*enabled);
        break;
    case SettingId::autoCheckUpdates:
        // The update check stops its timer first and starts it again only while the setting is on,
        // so both values come down to the same call.
        if (booleanOf(value)) services_.updater->scheduleUpdateCheck(0);
        break;
    case SettingId::bellSoundName:
        reloadBellSound();
        break;
    case SettingId::fontFamily: {
        // The panes rebuild their fonts in the new family at the stored size.
        double size = store_.doubleValue(settings::kTerminalFontSize);
        if (!(size > 0)) size = 13.0;
        const qint64 family = store_.integer(settings::kFontFamily);
        updatePanes([&](PaneSettings& pane) {
            pane.fontFamily = family;
            pane.fontSize = size;
        });
        break;
    }
    case SettingId::promptTheme: {
        const auto index = integerOf(value);
        if (!index) break;
        const QString name = settings::promptThemeName(*index);
        store_.setValue(settings::kPromptTheme, name);
        updatePanes([&](PaneSettings& pane) {
            pane.promptTheme = name;
            pane.promptThemeChosen = true;
        });
        typePromptTheme(name);
        break;
    }
    case SettingId::colorTheme:
        applyColorTheme(integerOf(value).value_or(0));
        break;
    case SettingId::showAIUsage: {
        const bool show = booleanOf(value).value_or(false);
        setUsageBadgeVisible(show);
        if (show)
            services_.usage->startPolling(usagePollInterval(store_.integer(settings::kAIUsageRefreshIndex)));
        else
            services_.usage->stopPolling();
        break;
    }
    case SettingId::aiUsageRefreshIndex:
        // A new interval only restarts polling that runs.
        services_.usage->updateInterval(usagePollInterval(integerOf(value).value_or(1)));
        break;
    case SettingId::copyOnSelect: {
        const bool copy = paneSettings().copyOnSelect;
        updatePanes([&](PaneSettings& pane) { pane.copyOnSelect = copy; });
        break;
    }
    case SettingId::syntaxHighlighting: {
        // Shells started from now on get it; running ones keep what they started with.
        const bool highlight = store_.boolean(settings::kSyntaxHighlighting);
        updatePanes([&](PaneSettings& pane) { pane.syntaxHighlighting = highlight; });
        break;
    }
    case SettingId::dictationPushToTalkKey:
        refreshPushToTalkKey();
        break;
    // These take effect where they are next read.
    case SettingId::appLanguage:
    case SettingId::defaultShellIndex:
    case SettingId::bellEnabled:
    case SettingId::bellOSNotification:
    case SettingId::webPickerBrowser:
    case SettingId::dictationEnabled:
    case SettingId::dictationShowOverlay:
    case SettingId::dictationPushToTalkGlobal:
        break;
    }
}

void SettingsApplier::setAutoStart(bool enabled) {
    // The panel has just written or removed the entry and set its switch by the outcome; only an
    // entry that does not match yet (a change from elsewhere) is written here.
    if (QFileInfo::exists(autostart::entryPath()) == enabled) return;
    QString error;
    if (SettingsOverlay::setAutoStartLegacy(enabled, &error)) return;
    store_.setValue(settings::kAutoStartEnabled, !enabled);
    updatePanelToggle(settings::kAutoStartEnabled, !enabled);
    showSettingsMessage([enabled, why = error.toStdString()] {
        return enabled ? Loc::launchAtLoginOnFailed(why) : Loc::launchAtLoginOffFailed(why);
    });
}

void SettingsApplier::updatePanelToggle(const SettingKey& key, bool value) {
    if (SettingsOverlay* panel = openPanel_ ? openPanel_() : nullptr) panel->updateToggle(key, value);
}

void SettingsApplier::setCursorStyle(int style) {
    store_.setValue(settings::kCursorStyle, style);
    updatePanes([&](PaneSettings& pane) { pane.cursorStyle = style; });
}

PaneSettings SettingsApplier::paneSettings() const {
    PaneSettings pane = settings::paneSettingsFrom(store_);
    pane.palette = activePalette();
    return pane;
}

void SettingsApplier::applyStoredToPanes() {
    const PaneSettings stored = paneSettings();
    for (TerminalView* view : workspace_.tabs().allTerminalViews()) view->applySettings(stored);
}

void SettingsApplier::updatePanes(const std::function<void(PaneSettings&)>& change) {
    for (TerminalView* view : workspace_.tabs().allTerminalViews()) {
        PaneSettings pane = view->paneSettings();
        change(pane);
        view->applySettings(pane);
    }
}

// ---- Colour themes ---------------------------------------------------------------------------------

void SettingsApplier::applyColorTheme(qint64 index) {
    applyTheme(themeForColorThemeSetting(index));
    setBackdropMaterial(activeTheme.visualMaterial, lightAppearanceFor(index));
    // The bars, panels and sheets, and everything Qt draws for us, restyle themselves.
    theme::setTheme(uiThemeForColorThemeSetting(index));
    setBackdropIntensity(store_.doubleValue(settings::kBlurIntensity));
    updatePanes([](PaneSettings& pane) { pane.palette = activePalette(); });
    for (TerminalView* view : workspace_.tabs().allTerminalViews()) {
        view->markDirty();
        view->update();
    }
}

void SettingsApplier::followDesktopAppearance() {
    if (store_.integer(settings::kColorTheme) != 3) return;
    applyColorTheme(3);
}

void SettingsApplier::setBackdropIntensity(double intensity) {
    if (backdrop_) backdrop_->setIntensity(intensity);
}

void SettingsApplier::setBackdropMaterial(VisualMaterial material, bool lightAppearance) {
    if (backdrop_) backdrop_->setMaterial(material, lightAppearance);
}

// ---- The bars ----------------------------------------------------------------------------------------

void SettingsApplier::refreshPushToTalkKey() {
    if (header_)
        header_->setPushToTalkKeyName(
            [index = store_.integer(settings::kDictationPushToTalkKey)] { return pushToTalkKeyName(index); });
}

void SettingsApplier::setUsageBadgeVisible(bool visible) {
    if (footer_) footer_->setUsageBadgeShown(visible);
}

void SettingsApplier::applyEditorTheme(EditorView* editor) {
    if (!editor) return;
    const QColor background = theme::toQColor(kTerminalBackground);
    editor->applyColors(background, theme::toQColor(activePalette().defaultFG));
    editor->setHighlightDark(background.valueF() < 0.5f);
}

// ---- Prompt themes ---------------------------------------------------------------------------------

void SettingsApplier::typePromptTheme(const QString& name) {
    const QString command = settings::promptThemeCommand(name, shellConfigDir());
    for (TerminalView* view : workspace_.tabs().allTerminalViews()) {
        // Only a shell waiting at its own prompt gets the line: typed into an editor, ssh or a
        // password prompt it would become text, a remote command or a password.
        if (!view->process().shellOwnsTerminal()) continue;
        // Control-U first empties whatever is typed on the command line.
        view->process().write(QByteArrayView("\x15", 1));
        view->process().write(command);
    }
}
