/*
 * Checks the settings table, its registered defaults and the at-defaults test that decides whether
 * anything differs. The first test pins each entry's id to its position, its name lookup and its
 * default type. The next tests feed settings::isAtDefaults stored values that are equal, within or
 * beyond a tolerance, rounded, stored in another type, or removed. The last one reloads the store
 * from disk. Each test builds its own SettingsEnvironment, so nothing one writes is seen by
 * another.
 */
#include "settings/SettingsDefaults.h"

#include "SettingsTestSupport.h"

#include <QSet>

using namespace settingstest;

// The id must equal the count of names already collected when its entry is reached, so the first
// entry has id 0 and the entry with id 3 is the fourth.
TEST(SettingsDefaults, TableHoldsEverySettingOnceInOrderWithItsType) {
    const QList<const settings::SettingKey*>& table = SettingsOverlay::defaultSettings();
    ASSERT_FALSE(table.isEmpty());
    QStringList keys;
    QSet<QString> unique;
    for (const settings::SettingKey* entry : table) {
        // Every identity is in the table once, at its own place: none is left out of the list.
        EXPECT_EQ(int(entry->id), keys.size()) << entry->name.toStdString();
        keys << entry->name;
        unique.insert(entry->name);
        // The lookup must return the table's own entry pointer, so a name found by lookup and the
        // entry walked here are the same object.
        EXPECT_EQ(settings::findSetting(entry->name), entry);
    }
    // The reset has a row of its own in the panel but is no setting, so the lookup by name gives
    // null for it.
    EXPECT_EQ(settings::findSetting("resetDefaults"), nullptr);
    // The set drops repeats, so its size equals the table's only if no two entries share a name.
    EXPECT_EQ(unique.size(), table.size());
    EXPECT_EQ(keys.first(), "appLanguage");
    // Fixed places pin the order: terminalFontSize is the fourth entry and promptTheme the
    // sixteenth.
    EXPECT_EQ(keys.indexOf("terminalFontSize"), 3);
    EXPECT_EQ(keys.indexOf("promptTheme"), 15);
    EXPECT_EQ(keys.last(), "dictationPushToTalkGlobal");

    // The registered defaults are the table's, each under its name with its own default.
    const QVariantMap map = SettingsOverlay::defaultSettingsMap();
    // One map entry per table entry, so no default is registered that the table lacks.
    EXPECT_EQ(map.size(), table.size());
    for (const settings::SettingKey* entry : table)
        EXPECT_EQ(map.value(entry->name), entry->defaultValue) << entry->name.toStdString();
    EXPECT_EQ(map.value("appLanguage").typeId(), QMetaType::QString);
    EXPECT_EQ(map.value("appLanguage").toString(), "");
    // The types matter to the at-defaults table below: opacity and font size are doubles,
    // cursorStyle is an integer.
    EXPECT_EQ(map.value("windowOpacity").typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(map.value("windowOpacity").toDouble(), 0.99);
    EXPECT_DOUBLE_EQ(map.value("blurIntensity").toDouble(), 0.96);
    EXPECT_EQ(map.value("terminalFontSize").typeId(), QMetaType::Double);
    EXPECT_EQ(map.value("cursorStyle").typeId(), QMetaType::Int);
    EXPECT_EQ(map.value("alwaysOnTop"), QVariant(true));
    EXPECT_EQ(map.value("followAllSpaces"), QVariant(false));
    EXPECT_EQ(map.value("copyOnSelect"), QVariant(true));
    EXPECT_EQ(map.value("autoStartEnabled"), QVariant(false));
    EXPECT_EQ(map.value("promptTheme"), QVariant(QStringLiteral("default")));
    EXPECT_EQ(map.value("bellSoundName"), QVariant(QStringLiteral("Purr")));
    EXPECT_EQ(map.value("colorTheme"), QVariant(0));
    EXPECT_EQ(map.value("dictationPushToTalkKey"), QVariant(0));
    EXPECT_EQ(map.value("dictationPushToTalkGlobal"), QVariant(false));
}

TEST(SettingsDefaults, NothingWrittenIsAtDefaults) {
    SettingsEnvironment env;
    // A fresh store with nothing written counts as at defaults.
    EXPECT_TRUE(settings::isAtDefaults(*env.defaults));
    // Writing every default explicitly is still at defaults.
    for (const settings::SettingKey* entry : SettingsOverlay::defaultSettings())
        env.defaults->setValue(entry->name, entry->defaultValue);
    EXPECT_TRUE(settings::isAtDefaults(*env.defaults));
}

TEST(SettingsDefaults, AtDefaultsTable) {
    struct Case {
        const char* name;
        QList<std::pair<QString, QVariant>> stored;
        bool atDefaults;
    };
    const QList<Case> cases{
        {"font size within the tolerance", {{"terminalFontSize", 10.0005}}, true},
        {"font size beyond the tolerance", {{"terminalFontSize", 10.002}}, false},
        {"opacity moved", {{"windowOpacity", 0.5}}, false},
        {"an integer choice", {{"cursorStyle", 2}}, false},
        {"an integer choice stored as a whole double", {{"cursorStyle", 0.0}}, true},
        {"a switch", {{"alwaysOnTop", false}}, false},
        {"a name", {{"bellSoundName", QStringLiteral("Ping")}}, false},
        {"empty language", {{"appLanguage", QString()}}, true},
        {"a language", {{"appLanguage", QStringLiteral("de")}}, false},
        {"width rounding", {{"windowWidth", 860.8}}, true},
        {"width resized", {{"windowWidth", 861.5}}, false},
        {"width never stored", {{"windowWidth", 0.0}, {"windowHeight", -3.0}}, true},
        {"height resized", {{"windowHeight", 500.0}}, false},
        {"height rounding", {{"windowHeight", 479.2}}, true},
        {"detached position", {{"windowX", 12.0}}, false},
        {"detached position y", {{"windowY", 0.5}}, false},
        {"detached position at the origin", {{"windowX", 0.0}, {"windowY", 0}}, true},
        {"any docked position", {{"dockedWindowX", 0.0}}, false},
        {"a key outside the table", {{"remoteEnabled", true}, {"sessionTabs", QVariantList{}}}, true},
        // Values of a type the setting is not read in are differences the reset can clear.
        {"language stored as a number", {{"appLanguage", 5}}, false},
        {"font size stored as text", {{"terminalFontSize", QStringLiteral("10")}}, false},
        {"switch stored as text", {{"copyOnSelect", QStringLiteral("yes")}}, false},
        {"choice stored as text", {{"colorTheme", QStringLiteral("0")}}, false},
        {"switch stored as a number", {{"copyOnSelect", 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsEnvironment env;
        // Pairs are written in order, so in the two-key cases both values are stored before the
        // check.
        for (const auto& [key, value] : c.stored) env.defaults->setValue(key, value);
        EXPECT_EQ(settings::isAtDefaults(*env.defaults), c.atDefaults);
    }
}

// Once the stored language is removed, a read falls back to the registered default, which the
// check sees as unchanged.
TEST(SettingsDefaults, RemovingTheLanguageLeavesTheRegisteredEmptyString) {
    SettingsEnvironment env;
    env.defaults->setValue("appLanguage", QStringLiteral("fr"));
    EXPECT_FALSE(settings::isAtDefaults(*env.defaults));
    env.defaults->removeObject("appLanguage");
    EXPECT_TRUE(settings::isAtDefaults(*env.defaults));
}

TEST(SettingsDefaults, ValuesSurviveTheStoreOnDisk) {
    // A double written as a whole number must still read as the double default after a reload.
    SettingsEnvironment env;
    env.defaults->setValue("terminalFontSize", 10.0);
    env.defaults->setValue("cursorStyle", 0);
    // The write to disk must succeed, or the reload below would read an older file.
    ASSERT_TRUE(env.defaults->synchronize());
    Defaults reloaded(env.defaults->filePath());
    // The reloaded store gets the same defaults registered that the panel's store has, and only
    // then is compared.
    SettingsOverlay::registerDefaultSettings(reloaded);
    EXPECT_TRUE(settings::isAtDefaults(reloaded));
}

