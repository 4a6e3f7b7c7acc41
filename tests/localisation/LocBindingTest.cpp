#include "localisation/LocBinding.h"

#include "localisation/LanguageFonts.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "platform/Defaults.h"
#include "platform/FontCoverage.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

TEST(LocBinding, ReadsAndWritesAppLanguageInTheDefaultsStore) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    defaults.registerDefaults({{"appLanguage", QString()}});
    bindLocToDefaults(defaults, QStringLiteral("appLanguage"));

    defaults.setValue("appLanguage", QString("de"));
    EXPECT_EQ(Loc::lang(), "de");
    EXPECT_EQ(Loc::copy(), "Kopieren");

    Loc::setLang("fr");
    EXPECT_EQ(defaults.string("appLanguage"), "fr");

    defaults.setValue("appLanguage", QString());
    EXPECT_EQ(Loc::lang(), Loc::systemLang());
    Loc::setEnvironment({});
}

// Run once more by CTest with LANGUAGE set, which the system locale follows on Linux.
TEST(LocBinding, SystemLanguageComesFromTheLocaleEnvironment) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    bindLocToDefaults(defaults, QStringLiteral("appLanguage"));
    const QByteArray expected = qgetenv("DUNMAR_EXPECT_SYSTEM_LANG");
    if (!expected.isEmpty()) {
        EXPECT_EQ(Loc::systemLang(), expected.toStdString());
    } else {
        const auto& s = Loc::supported();
        EXPECT_NE(std::find(s.begin(), s.end(), Loc::systemLang()), s.end());
    }
    Loc::setEnvironment({});
}

TEST(LocBinding, LanguageChangeIsAnnouncedToEveryObserver) {
    QSignalSpy spy(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged);
    LanguageNotifier::shared().post();
    LanguageNotifier::shared().post();
    EXPECT_EQ(spy.count(), 2);
}

namespace {

// Whether fontconfig's own lister finds a font with all of these characters ("65e5 672c"), asked
// of the command beside the code that asks the library.
bool fcListFinds(const QString& charset) {
    QProcess list;
    list.start(QStringLiteral("fc-list"), {QStringLiteral(":charset=") + charset, QStringLiteral("family")});
    if (!list.waitForFinished(30000)) return false;
    return !list.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

// A language is shown only where a font has its characters: its labels would be boxes otherwise.
// English always is; a system language no font shows is not taken; the rest follows fontconfig.
TEST(LanguageFonts, ALanguageIsShownOnlyWhereAFontHasItsCharacters) {
    EXPECT_TRUE(fontcoverage::covers(u"Kopieren, Français, Русский"));
    EXPECT_TRUE(fontcoverage::covers(u"\t\n \u200f\u2028")) << "spaces and marks need no glyph";
    EXPECT_FALSE(fontcoverage::covers(QString::fromUcs4(U"a\U0010FFFD")))
        << "no font has a private character";
    EXPECT_TRUE(fontsShowLanguage("en"));
    EXPECT_TRUE(fontsShowLanguage("de"));
    EXPECT_EQ(fontsShowLanguage("ja"), fcListFinds(QStringLiteral("65e5 672c 8a9e 3092 3059")))
        << "日本語 and kana";
    EXPECT_EQ(fontsShowLanguage("zh"), fcListFinds(QStringLiteral("4e2d 6587 8bbe 7f6e")));

    bool showable = false;
    Loc::setEnvironment({[] { return std::string(); }, [](const std::string&) {},
                         [] {
                             return std::vector<std::string>{"ja-JP", "ja"};
                         },
                         [&](const std::string&) { return showable; }});
    EXPECT_EQ(Loc::systemLang(), "en") << "Japanese without a font for it";
    EXPECT_EQ(Loc::lang(), "en");
    showable = true;
    EXPECT_EQ(Loc::systemLang(), "ja");
    Loc::setEnvironment({});
}
