/*
 * Checks how Loc picks its language and looks up texts, with the stored code and the system's
 * preferred languages held as plain fields of a fake environment that each test sets between
 * calls. Changing env.stored between expectations is enough to switch language, so Loc asks the
 * environment again on each lookup rather than keeping an earlier answer. The fixture installs the
 * fake before each test and installs an empty environment after, so no language outlasts its test.
 */
#include "localisation/Loc.h"

#include <gtest/gtest.h>
#include <regex>

namespace {
// stored plays the persisted language code, and the setter lambda writes it, which is how a
// setLang call becomes visible; preferred lists system language tags, most wanted first.
struct FakeEnvironment {
    std::string stored;
    std::vector<std::string> preferred;
    void install() {
        // The lambdas capture this, so they point into the fixture's env member and must be
        // replaced before the fixture is destroyed; TearDown does that.
        Loc::setEnvironment({[this] { return stored; }, [this](const std::string& c) { stored = c; },
                             [this] { return preferred; }});
    }
};

class LocLookup : public testing::Test {
protected:
    void SetUp() override { env.install(); }
    // Installing an empty environment drops the lambdas that point into env before env itself goes
    // away.
    void TearDown() override { Loc::setEnvironment({}); }
    FakeEnvironment env;
};
} // namespace

TEST_F(LocLookup, LanguageChoice) {
    struct Case {
        std::string stored;
        std::vector<std::string> preferred;
        std::string lang;
        std::string copy;
    };
    // A stored code always wins, even an unsupported one like "pt", whose texts then fall back to
    // English. With nothing stored, the first preferred tag is cut to its language: "de-CH" gives
    // "de", "zh-Hans-CN" gives "zh". "pt-BR" or an empty list gives "en".
    const Case cases[] = {
        {"", {"de-CH", "en-US"}, "de", "Kopieren"},
        {"", {"zh-Hans-CN"}, "zh", ""},
        {"", {"pt-BR"}, "en", "Copy"},
        {"", {}, "en", "Copy"},
        {"pt", {"de-DE"}, "pt", "Copy"}, // a stored unsupported code stands, texts fall back
        {"", {"fr"}, "fr", ""},
        {"de", {"fr"}, "de", "Kopieren"},
        {"en", {"de"}, "en", "Copy"},
    };
    for (const Case& c : cases) {
        env.stored = c.stored;
        env.preferred = c.preferred;
        SCOPED_TRACE("stored '" + c.stored + "'");
        EXPECT_EQ(Loc::lang(), c.lang);
        // An empty copy text means the case checks only the chosen code.
        if (!c.copy.empty()) {
            EXPECT_EQ(Loc::copy(), c.copy);
        }
    }
}

// With nothing stored, the Japanese system preference decides; setLang then writes "ru" through
// the setter, and the stored code overrides the system from then on.
TEST_F(LocLookup, EmptyStoredLanguageFollowsTheSystem) {
    env.stored = "";
    env.preferred = {"ja-JP"};
    EXPECT_EQ(Loc::newTab(), "新しいタブ");
    Loc::setLang("ru");
    EXPECT_EQ(env.stored, "ru");
    EXPECT_EQ(Loc::newTab(), "Новая вкладка");
}

// Lookup of a key that no table has returns the key unchanged, so an empty key yields an empty
// text.
TEST_F(LocLookup, UnknownKeyIsReturnedItself) {
    env.preferred = {"de"};
    EXPECT_EQ(Loc::t("noSuchKey"), "noSuchKey");
    EXPECT_EQ(Loc::t(""), "");
}

TEST_F(LocLookup, FormattingFunctions) {
    struct Case {
        std::string lang;
        std::string got;
        std::string want;
    };
    // in sets the stored language and then calls fn. Elements of a braced initialiser are
    // evaluated in order, so each case's text is produced under its own language before the next
    // case switches it.
    auto in = [this](const std::string& lang, auto fn) {
        env.stored = lang;
        return fn();
    };
    // English uses the singular only for 1, so 0 takes "files". Japanese has no plural and no
    // space after the number. A tab title that holds "%@" or "%d" comes out literally, because the
    // argument is not read as a format.
    const Case cases[] = {
        {"en", in("en", [] { return Loc::filesChanged(1); }), "1 file changed"},
        {"en", in("en", [] { return Loc::filesChanged(3); }), "3 files changed"},
        {"en", in("en", [] { return Loc::filesChanged(0); }), "0 files changed"},
        {"de", in("de", [] { return Loc::filesChanged(1); }), "1 Datei geändert"},
        {"de", in("de", [] { return Loc::filesChanged(3); }), "3 Dateien geändert"},
        {"ja", in("ja", [] { return Loc::filesChanged(3); }), "3ファイル変更"},
        {"de", in("de", [] { return Loc::aheadOnly(2); }), "↑ 2 Änderungs zu pushen"},
        {"en", in("en", [] { return Loc::behindOnly(1); }), "↓ 1 new change available"},
        {"en", in("en", [] { return Loc::behindOnly(5); }), "↓ 5 new changes available"},
        {"en", in("en", [] { return Loc::aheadBehind(2, 7); }), "↑ 2 to push, ↓ 7 to pull"},
        {"en", in("en", [] { return Loc::bellNotifBodyTab("Build"); }), "\"Build\" needs your attention"},
        {"en", in("en", [] { return Loc::bellNotifBodyTab("50%@ %d"); }), "\"50%@ %d\" needs your attention"},
        {"en", in("en", [] { return Loc::smartPullConflict("a.txt, b.txt"); }),
         "⚠  Not updated: the new changes conflict with yours in a.txt, b.txt.\n"
         "Everything is as it was; merge them in the terminal (git pull)."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.lang;
}

// Accessors whose texts carry a placeholder return the template itself, "%@" included, for the
// caller to fill.
TEST_F(LocLookup, AccessorsWithFormatsReturnThemUnfilled) {
    env.stored = "en";
    EXPECT_EQ(Loc::updateAvailable(), "%@ available — click to install");
    EXPECT_EQ(Loc::alreadyUpToDate(), "Already up to date (v%@)");
}

// The dictation texts a Linux user sees name the push-to-talk key and the sound settings, in
// every language; none sends anyone to macOS settings or its Fn key.
TEST_F(LocLookup, DictationTextsSpeakOfThisDesktop) {
    for (const std::string& lang : Loc::supported()) {
        env.stored = lang;
        SCOPED_TRACE(lang);
        // The key name is passed in, so the tip must quote it in every language rather than name a
        // fixed key.
        const std::string tip = Loc::dictTipMsg("Right Ctrl");
        EXPECT_NE(tip.find("Right Ctrl"), std::string::npos) << tip;
        for (const std::string& text : {tip, Loc::dictTipTitle(), Loc::dictPermTitle(), Loc::dictPermMsg(),
                                        Loc::openSystemSettingsBtn()}) {
            EXPECT_EQ(text.find("macOS"), std::string::npos) << text;
            // The word boundaries match "fn" standing alone, not inside a longer word.
            EXPECT_FALSE(std::regex_search(text, std::regex("\\bfn\\b"))) << text;
            EXPECT_EQ(text.find("→"), std::string::npos) << text; // a path through macOS settings
        }
    }
}
