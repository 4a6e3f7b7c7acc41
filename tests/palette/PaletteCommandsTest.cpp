/*
 * Tests the palette's command list against FakePaletteHost. The checks cover titles that show
 * stored values, each command's call on the host as recorded in host->calls, the questions that
 * setting commands ask, one-word titles, terminal commands on an editor tab, and relabelling when
 * the language changes. run() narrows the open palette to the single command wanted, so Return
 * runs exactly that one. Each case waits for the palette to close before the next opens it.
 */
#include "PaletteTestSupport.h"
#include "palette/PaletteCommandRows.h"
#include "settings/SettingsDefaults.h"
#include "support/CommandPaletteViewTestAccess.h"
#include "support/TestLanguage.h"

#include <QAccessible>

namespace {

// Collects the titles in order so that a list can be compared whole.
QStringList titles(const std::vector<PaletteCommand>& list) {
    QStringList out;
    for (const PaletteCommand& c : list) out << c.title;
    return out;
}

} // namespace

class PaletteCommands : public PaletteTest {
protected:
    void SetUp() override {
        PaletteTest::SetUp();
        // Registers every default, so titles and questions can show values for settings the test
        // never sets.
        defaults->registerDefaults(settings::defaultSettingsMap());
    }
    // Runs the command with that title from a freshly opened palette.
    void run(const QString& title) {
        CommandPaletteView* palette = open();
        for (const PaletteCommand& c : subsystem->paletteCommands())
            if (c.title == title) {
                // setup({c}) replaces the candidates with just this command. Typing its first
                // letter and pressing Return then runs it.
                palette->setup({c});
                type(title.left(1));
                press(Qt::Key_Return);
                return;
            }
        // An unknown title adds a failure without stopping the test; the caller's waitClosed()
        // then fails as well.
        ADD_FAILURE() << "no command " << title.toStdString();
    }
};

TEST_F(PaletteCommands, FiftyTwoCommandsWithTheStoredValuesInTheirTitles) {
    // The titles cut off fractions: 0.29 * 100 is 28.999… as a double and shows as 28%, and 12.9
    // shows as 12pt. Font index 4 shows as System, and shell index 1 as bash, the second of zsh,
    // bash and sh.
    defaults->setValue(QStringLiteral("windowOpacity"), 0.29);
    defaults->setValue(QStringLiteral("blurIntensity"), 0.5);
    defaults->setValue(QStringLiteral("terminalFontSize"), 12.9);
    defaults->setValue(QStringLiteral("promptTheme"), QStringLiteral("retro"));
    defaults->setValue(QStringLiteral("fontFamily"), 4);
    defaults->setValue(QStringLiteral("defaultShellIndex"), 1);
    defaults->setValue(QStringLiteral("alwaysOnTop"), false);
    const QStringList expected{"Quit",
                               "New Tab",
                               "Close Tab",
                               "Settings",
                               "Split Vertical",
                               "Split Horizontal",
                               "Reset Window",
                               "Always on Top (off)",
                               "Auto-Dim (off)",
                               "Clear",
                               "Hide",
                               "Fullscreen",
                               "Horizont",
                               "Defaultsize",
                               "Vertical",
                               "Left",
                               "Right",
                               "Cursor Block",
                               "Cursor Beam",
                               "Cursor Underline",
                               "Cursor Blink (on)",
                               "Kill Process",
                               "Reset TTY",
                               "Resetsystem",
                               "Opacity (28%)",
                               "Blur (50%)",
                               "Fontsize (12pt)",
                               "Theme (retro)",
                               "Font (System)",
                               "Shell (bash)",
                               "Syntax Highlighting (on)",
                               "Copy on Select (on)",
                               "Hide on Click Outside (off)",
                               "Hide on Deactivate (off)",
                               "Launch at Login (off)",
                               "Search",
                               "Perf",
                               "Parser",
                               "Check for Updates",
                               "Install Update",
                               "Auto-Check Updates (on)",
                               "Bell Notification (on)",
                               "WebPicker",
                               "Git",
                               "New Editor Tab",
                               "Switch Pane",
                               "Switch Shell to zsh",
                               "Switch Shell to bash",
                               "Switch Shell to sh",
                               "Print",
                               "Format Document",
                               "Claude Code Usage"};
    // The expected list holds all 52 titles in their order.
    EXPECT_EQ(titles(subsystem->paletteCommands()), expected);

    // The list is built afresh: a changed setting and a found release show at the next opening.
    defaults->setValue(QStringLiteral("windowOpacity"), 0.85);
    host->releaseTag = QStringLiteral("v2.0.0");
    const QStringList again = titles(subsystem->paletteCommands());
    // Index 24 is Opacity and index 39 is Install Update in the list above. The release tag
    // appears in the title only once the host has one.
    EXPECT_EQ(again[24], QStringLiteral("Opacity (85%)"));
    EXPECT_EQ(again[39], QStringLiteral("Install Update (v2.0.0)"));
}

TEST_F(PaletteCommands, EachCommandCallsItsOperation) {
    // The host records each call by its name, with any argument after a space. Reset Window and
    // Defaultsize both call resetWindowSize, and the cursor commands pass styles 2, 1 and 0.
    const std::vector<std::pair<QString, QString>> cases{
        {"Quit", "quit"},
        {"New Tab", "newTab"},
        {"Close Tab", "closeTab"},
        {"Settings", "toggleSettings"},
        {"Split Vertical", "splitSideBySide"},
        {"Split Horizontal", "splitStacked"},
        {"Reset Window", "resetWindowSize"},
        {"Defaultsize", "resetWindowSize"},
        {"Hide", "toggleWindow"},
        {"Fullscreen", "toggleFullscreen"},
        {"Horizont", "toggleHorizont"},
        {"Vertical", "toggleVertical"},
        {"Left", "snapLeft"},
        {"Right", "snapRight"},
        {"Cursor Block", "setCursorStyle 2"},
        {"Cursor Beam", "setCursorStyle 1"},
        {"Cursor Underline", "setCursorStyle 0"},
        {"Check for Updates", "manualCheckForUpdate"},
        {"Install Update", "installPendingUpdate"},
        {"WebPicker", "toggleWebPicker"},
        {"Git", "toggleGitPanel"},
    };
    for (const auto& [title, call] : cases) {
        SCOPED_TRACE(title.toStdString());
        // The calls are cleared so that value(0) is this command's first call. value(0) gives an
        // empty string when nothing was called, so a missing call fails as a mismatch.
        host->calls.clear();
        run(title);
        EXPECT_EQ(host->calls.value(0), call);
        ASSERT_TRUE(waitClosed());
    }
}

// Read from the table: a row that performs an action asks the controller for its own, so that a
// row added later is checked without being listed here.
TEST_F(PaletteCommands, EachRowThatPerformsAnActionAsksForItsOwn) {
    const std::vector<PaletteCommand> commands = subsystem->paletteCommands();
    const std::span<const palettecommands::Row> rows = palettecommands::rows();
    // The rows and the commands come in the same order, so index i pairs a row with its command.
    ASSERT_EQ(commands.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const palettecommands::Does does = rows[i].does;
        if (does != palettecommands::Does::perform && does != palettecommands::Does::performOnTab) continue;
        SCOPED_TRACE(commands[i].title.toStdString());
        host->calls.clear();
        run(commands[i].title);
        // actions::name() turns the row's action into the string the host records.
        EXPECT_EQ(host->calls.value(0), QString::fromLatin1(actions::name(*rows[i].action)));
        ASSERT_TRUE(waitClosed());
    }
}

TEST_F(PaletteCommands, SettingCommandsAskInThePalette) {
    defaults->setValue(QStringLiteral("windowOpacity"), 0.85);
    const std::vector<std::pair<QString, QString>> cases{
        {"Always on Top (on)", "Always on Top? (on) [on/off]"},
        {"Opacity (85%)", "Opacity? (85%) [30-100]"},
        {"Fontsize (10pt)", "Fontsize? (10pt) [8-18]"},
        {"Font (Fira Code)", "Font? (Fira Code) [Fira Code, JetBrains Mono, Monocraft, Iosevka Thin]"},
        {"Shell (zsh)", "Shell? (zsh) [zsh, bash, sh]"},
        {"Resetsystem", "Sure? (y/n)"},
        {"Search", "Search scrollback…"},
    };
    for (const auto& [title, prompt] : cases) {
        SCOPED_TRACE(title.toStdString());
        run(title);
        CommandPaletteView* palette = subsystem->commandPalette();
        ASSERT_NE(palette, nullptr);
        // A prompt shows either in the marquee label, when there is one, or as the field's
        // placeholder. The check reads whichever is present.
        EXPECT_FALSE(palette->isDismissing()) << "the palette stays open for the answer";
        const QString shown = internals(*palette).marqueeLabel()
                                  ? internals(*palette).marqueeFullText()
                                  : internals(*palette).searchField()->placeholderText();
        EXPECT_EQ(shown, prompt);
        // A screen reader hears the prompt, scrolling or not, with the field.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(internals(*palette).searchField());
        ASSERT_NE(field, nullptr);
        // The field's accessible description equals the prompt in both cases.
        EXPECT_EQ(field->text(QAccessible::Description), prompt);
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitClosed());
    }
    // Every prompt was left with Escape, so nothing was applied.
    EXPECT_TRUE(host->applied.isEmpty()) << "Escape abandons a prompt";
}

// The titles are written as one word where the command list writes them so: typing the word finds
// its command, and the font size's question asks with the same word.
TEST_F(PaletteCommands, TheOneWordTitlesAreFoundByTheirWord) {
    const std::vector<std::pair<QString, QString>> cases{
        {"Fontsize", "Fontsize (10pt)"}, {"fontsize", "Fontsize (10pt)"}, {"Horizont", "Horizont"},
        {"Defaultsize", "Defaultsize"},  {"Resetsystem", "Resetsystem"},
    };
    for (const auto& [typed, title] : cases) {
        SCOPED_TRACE(typed.toStdString());
        open();
        type(typed);
        // Exactly one candidate remains, and the lower-case "fontsize" finds it too, so the filter
        // ignores case.
        EXPECT_EQ(filteredTitles(), QStringList{title});
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitClosed());
    }
    open();
    type(QStringLiteral("Fontsize"));
    press(Qt::Key_Return);
    CommandPaletteView* palette = subsystem->commandPalette();
    ASSERT_NE(palette, nullptr);
    // The question uses the same one-word title.
    EXPECT_EQ(internals(*palette).searchField()->placeholderText(),
              QStringLiteral("Fontsize? (10pt) [8-18]"));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitClosed());
}

TEST_F(PaletteCommands, TerminalCommandsDoNothingOnAnEditorTab) {
    // A null terminal is what an editor tab looks like to the palette. Each command then records
    // only activateAfterSnap, so none of the terminal operations run, yet the palette still
    // closes.
    host->terminal = nullptr;
    for (const QString& title :
         {QStringLiteral("Clear"), QStringLiteral("Kill Process"), QStringLiteral("Reset TTY")}) {
        host->calls.clear();
        run(title);
        ASSERT_TRUE(waitClosed());
        EXPECT_EQ(host->calls, QStringList{QStringLiteral("activateAfterSnap")});
    }
}

// The open palette relabels: its commands in the new language under the same typed letters, a
// question in the new words, answered with the new language's letter.
TEST_F(PaletteCommands, TheOpenPaletteFollowsAChangeOfLanguage) {
    // TestLanguage sets the language, and choose() changes it while the palette is open.
    testsupport::TestLanguage language("en");
    open();
    type(QStringLiteral("s"));
    EXPECT_TRUE(filteredTitles().contains("Search"));
    language.choose("de");
    // The same typed "s" now lists the German titles and no English ones.
    EXPECT_TRUE(filteredTitles().contains("Suchen")) << filteredTitles().join(", ").toStdString();
    EXPECT_FALSE(filteredTitles().contains("Search"));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitClosed());

    // German is still chosen at this point, so run() has to look the command up by its German
    // title.
    run(QStringLiteral("System zurücksetzen"));
    CommandPaletteView* palette = subsystem->commandPalette();
    ASSERT_NE(palette, nullptr);
    const auto prompt = [palette] {
        return internals(*palette).marqueeLabel() ? internals(*palette).marqueeFullText()
                                                  : internals(*palette).searchField()->placeholderText();
    };
    EXPECT_EQ(prompt(), "Sicher? (j/n)");
    language.choose("en");
    // Switching the language back and forth relabels the open question each time.
    EXPECT_EQ(prompt(), "Sure? (y/n)");
    language.choose("de");
    // The German "j" answers yes without Return; the host then records exactly one application, of
    // resetDefaults.
    type(QStringLiteral("j"));
    ASSERT_EQ(host->applied.size(), 1) << "the German yes answers";
    EXPECT_EQ(host->applied.first().first, QStringLiteral("resetDefaults"));
}
