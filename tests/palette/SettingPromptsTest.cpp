/*
 * Tests how answers typed into the palette's setting prompts are parsed and what an accepted
 * answer does. The pure parsers turn text into an optional toggle, number or choice index, and
 * reject anything not matched strictly. The palette tests then open the palette, ask a prompt,
 * type and press Return. They check through the host and store fixtures that an accepted value is
 * written to the store before the host applies it, and that a refused answer leaves both
 * untouched.
 */
#include "palette/SettingPrompts.h"

#include "PaletteTestSupport.h"
#include "settings/PromptThemes.h"
#include "settings/SettingsKeys.h"

// Only on and off are accepted as toggles, and case does not matter. Words like yes, 1 and true
// give no value.
TEST(SettingPrompts, AnswersAreReadStrictly) {
    struct Toggle {
        QString answer;
        std::optional<bool> value;
    };
    for (const Toggle& c :
         std::vector<Toggle>{{"ON", true}, {"off", false}, {"yes", {}}, {"1", {}}, {"true", {}}})
        EXPECT_EQ(prompts::parseToggle(c.answer), c.value) << c.answer.toStdString();

    struct Slider {
        QString answer;
        int min, max;
        std::optional<int> value;
    };
    // A slider answer is a plain number with an optional sign or a unit suffix directly attached.
    // It must fall within min..max inclusive. A space before the suffix, full-width digits, a
    // value too large to fit, and an empty answer all give no value.
    const std::vector<Slider> sliders{
        {"50%", 30, 100, 50},
        {"50", 30, 100, 50},
        {"+50", 30, 100, 50},
        {"50 %", 30, 100, {}},
        {"29", 30, 100, {}},
        {"101", 30, 100, {}},
        {"abc", 30, 100, {}},
        {"12pt", 8, 18, 12},
        {"7", 8, 18, {}},
        {"0", 0, 100, 0},
        {"-0", 0, 100, 0},
        {"-5", 0, 100, {}},
        {"99999999999", 0, 100, {}},
        {"５０", 30, 100, {}},
        {"", 0, 100, {}},
    };
    for (const Slider& c : sliders)
        EXPECT_EQ(prompts::parseSlider(c.answer, c.min, c.max), c.value) << c.answer.toStdString();

    // Choices match whole names only. A prefix such as "ret" matches nothing, and a name from
    // another list is not found.
    const QStringList& themes = settings::promptThemeNames();
    EXPECT_EQ(prompts::parseChoice(QStringLiteral("Retro"), themes), 4);
    EXPECT_EQ(prompts::parseChoice(QStringLiteral("ret"), themes), std::nullopt);
    EXPECT_EQ(prompts::parseChoice(QStringLiteral("System"), settings::kFontFamily.choices()), std::nullopt);
}

TEST_F(PaletteTest, AnAcceptedAnswerIsStoredThenApplied) {
    struct Case {
        std::function<void()> ask;
        QString answer;
        QString key;
        QVariant stored; // invalid: nothing is stored or applied
    };
    // The Opacity case shows that a percent slider stores a fraction, so 50% is stored as 0.5. The
    // Fontsize case stores the points as a double, 12.0. Shell's "SH" matches a choice regardless
    // of case and is stored as its index.
    const std::vector<Case> cases{
        {[&] { subsystem->promptToggle(QStringLiteral("Always on Top"), QStringLiteral("alwaysOnTop")); },
         QStringLiteral(" ON "), QStringLiteral("alwaysOnTop"), true},
        {[&] { subsystem->promptToggle(QStringLiteral("Auto-Dim"), QStringLiteral("autoDim")); },
         QStringLiteral("yes"), QStringLiteral("autoDim"), QVariant()},
        {[&] {
             subsystem->promptSlider(QStringLiteral("Opacity"), QStringLiteral("windowOpacity"), "85%", 30,
                                     100);
         },
         QStringLiteral("50%"), QStringLiteral("windowOpacity"), 0.5},
        {[&] {
             subsystem->promptSlider(QStringLiteral("Fontsize"), QStringLiteral("terminalFontSize"), "10pt",
                                     8, 18);
         },
         QStringLiteral("12pt"), QStringLiteral("terminalFontSize"), 12.0},
        {[&] {
             subsystem->promptSlider(QStringLiteral("Blur"), QStringLiteral("blurIntensity"), "96%", 0, 100);
         },
         QStringLiteral("-0"), QStringLiteral("blurIntensity"), 0.0},
        {[&] {
             subsystem->promptChoice(QStringLiteral("Shell"), QStringLiteral("defaultShellIndex"), "zsh",
                                     settings::kDefaultShellIndex.choices());
         },
         QStringLiteral("SH"), QStringLiteral("defaultShellIndex"), qint64(2)},
    };
    // The host's records are cleared each round, so the size check of 1 counts only this prompt's
    // apply.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        host->applied.clear();
        host->storedWhenApplied.clear();
        open();
        c.ask();
        type(c.answer);
        press(Qt::Key_Return);
        // A refused answer still closes the palette, so the wait must succeed before the store is
        // examined.
        ASSERT_TRUE(waitClosed()) << "the palette closes whether or not the answer was taken";
        if (!c.stored.isValid()) {
            EXPECT_TRUE(host->applied.isEmpty());
            EXPECT_FALSE(defaults->hasStoredValue(c.key));
            continue;
        }
        ASSERT_EQ(host->applied.size(), 1);
        EXPECT_EQ(host->applied[0].first, c.key);
        EXPECT_EQ(host->applied[0].second, c.stored);
        // storedWhenApplied holds what the store had at apply time, so this proves the write came
        // first.
        EXPECT_EQ(host->storedWhenApplied[0], c.stored) << "written before it is applied";
    }
}

// The confirmation is answered by the single typed Y, without pressing Return.
TEST_F(PaletteTest, ResetAsksFirst) {
    open();
    subsystem->confirmResetSystem();
    type(QStringLiteral("Y"));
    ASSERT_TRUE(waitClosed());
    ASSERT_EQ(host->applied.size(), 1);
    EXPECT_EQ(host->applied[0], qMakePair(QStringLiteral("resetDefaults"), QVariant(true)));
}
