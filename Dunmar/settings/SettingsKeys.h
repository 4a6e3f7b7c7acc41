#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The user-adjustable settings, each written once: its name in the store, the type it is stored
// and read in, the value it has until the user changes it, and how far a stored value may lie from
// that default and still count as the default. The panel, the store's registered defaults, the
// reset and the applier all take their keys from here.
namespace settings {

// The one table of the settings: a row is the setting's constant, its name in the store (the
// identity's name as written), the type it is stored in, its default and how far a stored number
// may lie from that default and still count as it. The identities, the constants and the list of
// all settings are made from it, so that a setting added here is in each of them, and one that is
// not here is in none.
#define DUNMAR_SETTINGS(X)                                                                                   \
    X(kAppLanguage, appLanguage, text, QString(), 0.0)                                                       \
    X(kWindowOpacity, windowOpacity, number, 0.99, kDoubleTolerance)                                         \
    X(kBlurIntensity, blurIntensity, number, 0.96, kDoubleTolerance)                                         \
    X(kTerminalFontSize, terminalFontSize, number, 10.0, kDoubleTolerance)                                   \
    X(kCursorStyle, cursorStyle, integer, 0, 0.0)                                                            \
    X(kFontFamily, fontFamily, integer, 0, 0.0)                                                              \
    X(kDefaultShellIndex, defaultShellIndex, integer, 0, 0.0)                                                \
    X(kAlwaysOnTop, alwaysOnTop, boolean, true, 0.0)                                                         \
    X(kFollowAllSpaces, followAllSpaces, boolean, false, 0.0)                                                \
    X(kAutoDim, autoDim, boolean, false, 0.0)                                                                \
    X(kHideOnClickOutside, hideOnClickOutside, boolean, false, 0.0)                                          \
    X(kHideOnDeactivate, hideOnDeactivate, boolean, false, 0.0)                                              \
    X(kCopyOnSelect, copyOnSelect, boolean, true, 0.0)                                                       \
    X(kCursorBlink, cursorBlink, boolean, true, 0.0)                                                         \
    X(kSyntaxHighlighting, syntaxHighlighting, boolean, true, 0.0)                                           \
    X(kPromptTheme, promptTheme, text, QStringLiteral("default"), 0.0)                                       \
    X(kAutoStartEnabled, autoStartEnabled, boolean, false, 0.0)                                              \
    X(kAutoCheckUpdates, autoCheckUpdates, boolean, true, 0.0)                                               \
    X(kBellEnabled, bellEnabled, boolean, true, 0.0)                                                         \
    X(kBellOSNotification, bellOSNotification, boolean, true, 0.0)                                           \
    X(kBellSoundName, bellSoundName, text, QStringLiteral("Purr"), 0.0)                                      \
    X(kWebPickerBrowser, webPickerBrowser, integer, 0, 0.0)                                                  \
    X(kShowAIUsage, showAIUsage, boolean, true, 0.0)                                                         \
    X(kAIUsageRefreshIndex, aiUsageRefreshIndex, integer, 0, 0.0)                                            \
    X(kColorTheme, colorTheme, integer, 0, 0.0)                                                              \
    X(kDictationEnabled, dictationEnabled, boolean, true, 0.0)                                               \
    X(kDictationShowOverlay, dictationShowOverlay, boolean, true, 0.0)                                       \
    /* The key held to dictate: 0 Right Ctrl, 1 Right Alt, 2 F13 (platform/PushToTalkKeys.h). */             \
    X(kDictationPushToTalkKey, dictationPushToTalkKey, integer, 0, 0.0)                                      \
    /* Off: the key starts dictation only while the window is shown and has the keyboard. */                 \
    X(kDictationPushToTalkGlobal, dictationPushToTalkGlobal, boolean, false, 0.0)

// One identity per setting, so that code acting on a setting switches over an enum the compiler
// checks for completeness instead of comparing strings.
enum class SettingId {
#define DUNMAR_SETTING_ID(constant, id, type, defaultValue, tolerance) id,
    DUNMAR_SETTINGS(DUNMAR_SETTING_ID)
#undef DUNMAR_SETTING_ID
};

enum class SettingType { boolean, integer, number, text };

// A stored double within this distance of its default still counts as the default, so that a
// slider dragged back by hand does not keep the reset row lit.
inline constexpr double kDoubleTolerance = 0.001;

struct SettingKey {
    SettingId id;
    QString name;
    SettingType type;
    QVariant defaultValue;
    // How far a stored number may lie from the default and still count as it; 0 for exact.
    double tolerance = 0.0;

    // A key stands where the store expects its name.
    operator const QString&() const { return name; }

    // The title of the setting's row in the panel, as a localisation key; nullptr for a setting
    // whose row is titled otherwise, or that has no row.
    const char* titleKey() const;
    // What the setting chooses from, in order: the setting stores the index of one (the font, the
    // default shell) or, for the bell's sound, the name itself. Empty for the other settings.
    const QStringList& choices() const;
};

// The settings, in the order the table declares them.
#define DUNMAR_SETTING_KEY(constant, id, type, defaultValue, tolerance)                                      \
    inline const SettingKey constant{SettingId::id, QStringLiteral(#id), SettingType::type, defaultValue,    \
                                     tolerance};
DUNMAR_SETTINGS(DUNMAR_SETTING_KEY)
#undef DUNMAR_SETTING_KEY

// The editor indents with a tab instead of two spaces: a preference without a row of its own, off
// until stored.
inline const QString kEditorUseTabs = QStringLiteral("editorUseTabs");

// What the panel's reset row reports: an action, not a stored setting.
inline const QString kResetDefaults = QStringLiteral("resetDefaults");

// The window's remembered frame and mode: stored by the window itself as the user moves, sizes,
// detaches or docks it, not shown as settings, but cleared by the reset and weighed by its row.
inline const QString kWindowWidth = QStringLiteral("windowWidth");
inline const QString kWindowHeight = QStringLiteral("windowHeight");
// A detached window's top-left corner.
inline const QString kWindowX = QStringLiteral("windowX");
inline const QString kWindowY = QStringLiteral("windowY");
// A docked window's x, once the user moved it off its place under the tray icon.
inline const QString kDockedWindowX = QStringLiteral("dockedWindowX");
inline const QString kDockedWindowY = QStringLiteral("dockedWindowY");
inline const QString kWindowDetached = QStringLiteral("windowDetached");

// Every setting of the table, in its order. Built once, never changed.
const QList<const SettingKey*>& allSettings();

// The setting stored under `name`, or nullptr for a key outside the table.
const SettingKey* findSetting(const QString& name);

} // namespace settings
