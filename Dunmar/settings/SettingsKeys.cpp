/*
 * Answers what the settings table's macros cannot: the list of all settings, a setting's row title
 * key, its choices and the setting stored under a name. Each answer comes from a function-local
 * static built on first use and returned by reference, so callers may keep the references. The
 * name index is built from allSettings, so both cover exactly the table's rows.
 */
#include "settings/SettingsKeys.h"

#include "platform/Shells.h"
#include "platform/TerminalFontChoices.h"

#include <QHash>

namespace settings {

const QList<const SettingKey*>& allSettings() {
    // A function-local static: built once, safely, on first use.
    static const QList<const SettingKey*> table{
#define DUNMAR_SETTING_ENTRY(constant, id, type, defaultValue, tolerance) &constant,
        DUNMAR_SETTINGS(DUNMAR_SETTING_ENTRY)
#undef DUNMAR_SETTING_ENTRY
    };
    return table;
}

// The switch names every identity and has no default, so compilers that warn on unhandled
// enumerators flag a setting added to the table without a case here; the identities that break out
// return nullptr.
const char* SettingKey::titleKey() const {
    switch (id) {
    case SettingId::windowOpacity:
        return "opacity";
    case SettingId::blurIntensity:
        return "blur";
    case SettingId::terminalFontSize:
        return "fontSize";
    case SettingId::cursorStyle:
        return "cursor";
    case SettingId::fontFamily:
        return "font";
    case SettingId::defaultShellIndex:
        return "defaultShell";
    case SettingId::alwaysOnTop:
        return "alwaysOnTop";
    case SettingId::followAllSpaces:
        return "followAllSpaces";
    case SettingId::autoDim:
        return "autoDim";
    case SettingId::hideOnClickOutside:
        return "hideOnClickOutside";
    case SettingId::hideOnDeactivate:
        return "hideOnDeactivate";
    case SettingId::copyOnSelect:
        return "copyOnSelect";
    case SettingId::cursorBlink:
        return "cursorBlink";
    case SettingId::syntaxHighlighting:
        return "syntaxHighlight";
    case SettingId::autoStartEnabled:
        return "launchAtLogin";
    case SettingId::autoCheckUpdates:
        return "autoCheckUpdates";
    case SettingId::showAIUsage:
        return "showUsageBadge";
    case SettingId::aiUsageRefreshIndex:
        return "refresh";
    case SettingId::dictationPushToTalkKey:
        return "pushToTalkKey";
    case SettingId::dictationPushToTalkGlobal:
        return "pushToTalkGlobal";
    case SettingId::appLanguage:
    case SettingId::promptTheme:
    case SettingId::bellEnabled:
    case SettingId::bellOSNotification:
    case SettingId::bellSoundName:
    case SettingId::webPickerBrowser:
    case SettingId::colorTheme:
    case SettingId::dictationEnabled:
    case SettingId::dictationShowOverlay:
        break;
    }
    return nullptr;
}

// All four lists are initialised on the first call whatever the id, so that call reads the offered
// fonts and shells once and later changes to those are not seen. Settings other than the font,
// shell and sound share the empty list.
const QStringList& SettingKey::choices() const {
    static const QStringList none;
    static const QStringList fonts = [] {
        QStringList names;
        for (const terminalfonts::FontChoice& font : terminalfonts::kOffered)
            names << QString::fromUtf8(font.name);
        return names;
    }();
    static const QStringList shellNames = [] {
        QStringList names;
        for (const shells::Shell& shell : shells::offered()) names << shell.name;
        return names;
    }();
    static const QStringList sounds{QStringLiteral("Purr"),   QStringLiteral("Ping"),
                                    QStringLiteral("Funk"),   QStringLiteral("Glass"),
                                    QStringLiteral("Bottle"), QStringLiteral("Frog")};
    switch (id) {
    case SettingId::fontFamily:
        return fonts;
    case SettingId::defaultShellIndex:
        return shellNames;
    case SettingId::bellSoundName:
        return sounds;
    default:
        return none;
    }
}

// Names come from the identities, which are unique, so no row overwrites another in the index; an
// unknown name yields nullptr.
const SettingKey* findSetting(const QString& name) {
    static const QHash<QString, const SettingKey*> byName = [] {
        QHash<QString, const SettingKey*> map;
        for (const SettingKey* key : allSettings()) map.insert(key->name, key);
        return map;
    }();
    return byName.value(name, nullptr);
}

} // namespace settings
