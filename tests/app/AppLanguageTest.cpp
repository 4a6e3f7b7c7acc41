// The interface in each of its ten languages, read from what the running controller's views show:
// the window with every panel a tab can have open at once, its menus, its sheets and toasts. No
// text may hold a word of another language, and a language chosen by a flag of the settings panel
// relabels everything that is open, with the panel staying open; German, then English, then German
// again leaves no word of the language before.
#include "AppTestSupport.h"
#include "app/MainMenu.h"
#include "app/git/GitPanelPlacement.h"
#include "app/settings/SettingsPanelController.h"
#include "chrome/ChromeTestSupport.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/EditorFind.h"
#include "editor/EditorView.h"
#include "editor/FindReplaceBar.h"
#include "editor/PrintModal.h"
#include "git/GitPanelModel.h"
#include "git/GitPanelView.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "localisation/QtTranslations.h"
#include "palette/CommandPaletteView.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsOverlay.h"
#include "support/Artifacts.h"
#include "support/CommandPaletteViewTestAccess.h"
#include "support/GitPanelViewTestAccess.h"
#include "support/ShownTexts.h"
#include "support/Waits.h"
#include "terminalview/TerminalView.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <map>

using namespace apptest;
using testsupport::ShownText;

namespace {

class AppLanguage : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // As the program does at its start: the language is the stored choice.
        bindLocToDefaults(*defaults, settings::kAppLanguage);
        defaults->setValue(settings::kAppLanguage, QStringLiteral("en"));
    }
    void TearDown() override {
        AppTest::TearDown();
        Loc::setEnvironment({});
    }

    void launchShown() {
        launch();
        app->window()->resize(1100, 620);
        app->windowController().showWindowAnimated();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
        // Another test on this display may hold the hot key: the toast that says so fades after
        // some seconds, which the comparisons below would take for a text lost.
        app->toasts().removeToasts(QStringLiteral("hotKeyToast"));
        settle();
    }

    SettingsOverlay* panel() const { return app->settingsPanel().panel(); }

    void openSettings() {
        app->perform(Action::toggleSettings);
        settle();
        ASSERT_NE(panel(), nullptr);
    }

    // Chooses a language as a person does: a click on its flag in the open settings panel, which
    // stays open.
    void chooseLanguage(const std::string& code) {
        const QPointer<SettingsOverlay> open = panel();
        ASSERT_NE(open, nullptr);
        auto* flag = open->findChild<QWidget*>(QStringLiteral("language-") + QString::fromStdString(code));
        ASSERT_NE(flag, nullptr) << code;
        const bool changes = Loc::lang() != code;
        QSignalSpy announced(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged);
        if (flag->isEnabled()) {
            chrometest::click(flag);
        } else if (changes) {
            // Not offered here (no font has its characters): chosen as a stored setting would be,
            // so that its texts are checked all the same.
            Loc::setLang(code);
            LanguageNotifier::shared().post();
            LanguageNotifier::shared().post();
        }
        ASSERT_EQ(Loc::lang(), code);
        // Both announcements of the change, and the fades they start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return announced.count() >= (changes ? 2 : 0); },
                                    testsupport::kPatienceMs));
        settle();
        EXPECT_EQ(panel(), open.data()) << "the panel stays open";
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(open->isVisible());
    }

    // Everything shown: the window's content without what the terminals print, the open top-level
    // windows, and the menus of the program, the tray and a terminal.
    QList<ShownText> shown() {
        const auto terminalScreen = [](QWidget* w) { return qobject_cast<TerminalView*>(w) != nullptr; };
        QList<ShownText> texts = testsupport::shownTexts(app->window(), terminalScreen);
        MainMenu menu(&app->actions());
        for (QMenu* m : {menu.applicationMenu(), menu.editMenu(), menu.tabMenu()})
            texts << testsupport::menuTexts(m);
        QMenu tray;
        app->windowController().buildStatusItemMenu(tray);
        texts << testsupport::menuTexts(&tray);
        for (int i = 0; i < app->workspace().tabs().count(); ++i)
            if (TerminalView* terminal = tab(i).termView) {
                const std::unique_ptr<QMenu> context = terminal->contextMenu();
                texts << testsupport::menuTexts(context.get());
            }
        return texts;
    }

    // No word of another language in any language; each as the flags choose it.
    void expectEveryLanguageClean() {
        for (const std::string& code : Loc::supported()) {
            SCOPED_TRACE(code);
            chooseLanguage(code);
            const QStringList foreign = testsupport::foreignWords(shown(), code);
            EXPECT_TRUE(foreign.isEmpty()) << foreign.join(QStringLiteral("\n")).toStdString();
        }
    }

    // German, English, German again: each view says what it says in the language in force.
    // `inGerman` runs once the German texts are read: what it shows must follow the switches too.
    void expectGermanEnglishGerman(const QString& picture, const std::function<void()>& inGerman = {}) {
        chooseLanguage("de");
        const QList<ShownText> german = shown();
        EXPECT_TRUE(testsupport::foreignWords(german, "de").isEmpty());
        if (inGerman) inGerman();
        testsupport::snapshot(app->window())
            .save(testsupport::artifactsDir() + "/language-" + picture + "-de.png");
        chooseLanguage("en");
        const QStringList afterGerman = testsupport::foreignWords(shown(), "en");
        EXPECT_TRUE(afterGerman.isEmpty()) << "German left after the switch to English:\n"
                                           << afterGerman.join(QStringLiteral("\n")).toStdString();
        testsupport::snapshot(app->window())
            .save(testsupport::artifactsDir() + "/language-" + picture + "-en.png");
        chooseLanguage("de");
        const QList<ShownText> germanAgain = shown();
        const QStringList afterEnglish = testsupport::foreignWords(germanAgain, "de");
        EXPECT_TRUE(afterEnglish.isEmpty()) << "English left after the switch back to German:\n"
                                            << afterEnglish.join(QStringLiteral("\n")).toStdString();
        // Every German text is back: nothing was lost or left in English on the way. Texts with
        // figures in them (the age of the usage numbers) change by themselves, and so do the dots
        // of a wait in progress ("Warte auf Chrome..").
        static const QRegularExpression figures(QStringLiteral("\\d"));
        static const QRegularExpression progressDots(QStringLiteral("[.\u2026]+$"));
        const auto steady = [](QString text) { return text.remove(progressDots); };
        QStringList before, after;
        for (const ShownText& t : german)
            if (!t.text.contains(figures)) before << steady(t.text);
        for (const ShownText& t : germanAgain) after << steady(t.text);
        for (const QString& text : std::as_const(before))
            EXPECT_TRUE(after.contains(text)) << "not shown again: " << text.toStdString();
    }

    QString git(const QString& repo, const QStringList& args) {
        QProcess run;
        run.setWorkingDirectory(repo);
        run.start("git", args);
        EXPECT_TRUE(run.waitForFinished(10000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        return QString::fromUtf8(run.readAllStandardOutput());
    }

    void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A repository whose files are new, staged, staged and changed again, changed and deleted.
    QString makeRepo() {
        const QString repo = folder("proj");
        git(repo, {"init", "-q", "-b", "main"});
        git(repo, {"config", "user.name", "t"});
        git(repo, {"config", "user.email", "t@t"});
        for (const char* name : {"b.txt", "d.txt", "e.txt"}) write(repo + "/" + name, "1\n");
        git(repo, {"add", "."});
        git(repo, {"commit", "-q", "-m", "first"});
        write(repo + "/a.txt", "1\n");
        git(repo, {"add", "a.txt"});
        write(repo + "/b.txt", "2\n");
        write(repo + "/c.txt", "1\n");
        write(repo + "/d.txt", "2\n");
        git(repo, {"add", "d.txt"});
        write(repo + "/d.txt", "3\n");
        QFile::remove(repo + "/e.txt");
        return repo;
    }
};

} // namespace

TEST_F(AppLanguage, ATerminalTabWithEveryPanelOpenSpeaksEachLanguageAndRelabelsInPlace) {
    const QString repo = makeRepo();
    launchShown();
    ASSERT_TRUE(waitForShell(view(0)));
    view(0)->process().write(QStringLiteral("cd '%1'\n").arg(repo));
    ASSERT_TRUE(waitForCwd(view(0), repo));
    app->perform(Action::toggleGitPanel);
    GitPanelView* gitPanel = tab(0).gitPanel;
    ASSERT_NE(gitPanel, nullptr);
    internals(*app).gitPlacement().followActiveShell();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !gitPanel->model().awaitingStatus() && gitPanel->model().fileEntries().size() == 5; },
        testsupport::kPatienceMs));
    app->perform(Action::toggleWebPicker);
    app->perform(Action::toggleSSHManager);
    app->services().usage->togglePopover();
    openSettings();
    app->services().palette->toggleCommandPalette();
    settle();
    auto* palette = app->contentView()->findChild<CommandPaletteView*>();
    ASSERT_NE(palette, nullptr);
    QTest::keyClicks(internals(*palette).searchField(), QStringLiteral("s"));
    settle();

    expectEveryLanguageClean();
    expectGermanEnglishGerman(QStringLiteral("terminal"));
    EXPECT_TRUE(app->services().palette->isCommandPaletteShown());
    EXPECT_EQ(tab(0).gitPanel, gitPanel);
}

TEST_F(AppLanguage, AnEditorTabWithItsBarsSheetsAndToastsSpeaksEachLanguage) {
    launchShown();
    const QString notes = folder("files") + "/notes.txt";
    write(notes, "x = 1\n");
    const QString binary = folder("files") + "/data.bin";
    write(binary, QByteArray("x\0y", 3));
    app->perform(Action::newEditorTab);
    settle();
    fileAnswers << notes;
    app->perform(Action::openFile);
    settle();
    EditorView* editor = tab(1).editorView;
    ASSERT_NE(editor, nullptr);
    app->perform(Action::find);
    settle();
    ASSERT_NE(editor->finder().bar(), nullptr);
    QTest::keyClicks(editor->finder().bar()->findChild<QLineEdit*>(), QStringLiteral("zzz"));
    openSettings();
    // A file the editor refuses, a save over a file another program changed, the print sheet.
    fileAnswers << binary;
    app->perform(Action::openFile);
    write(notes, "changed elsewhere\n");
    app->perform(Action::save);
    app->perform(Action::print);
    settle();
    ASSERT_NE(app->contentView()->findChild<EditorAlertOverlay*>(), nullptr);
    ASSERT_NE(app->contentView()->findChild<PrintModal*>(), nullptr);
    ASSERT_NE(editor->question(), nullptr);

    expectEveryLanguageClean();
    // A toast on show relabels too: the formatter's word for a plain text, said in German.
    expectGermanEnglishGerman(QStringLiteral("editor"), [this] {
        app->perform(Action::formatDocument);
        ASSERT_NE(app->toasts().toast(QStringLiteral("editorFormatToast")), nullptr);
    });
}

// Qt's own dialogs speak the interface's language: the Open and Save As dialog's labels are Qt's
// translation for the language chosen, from the start and after every change of language.
TEST_F(AppLanguage, TheFileDialogsSpeakTheInterfacesLanguage) {
    launch();
    const auto labels = [] {
        QFileDialog dialog(nullptr, QString(), QDir::homePath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList texts;
        for (const char* name : {"lookInLabel", "fileNameLabel"}) {
            const QLabel* label = dialog.findChild<QLabel*>(QLatin1String(name));
            texts << (label ? label->text() : QStringLiteral("(none)"));
        }
        return texts;
    };
    const QStringList english = labels();
    ASSERT_EQ(english.first(), "Look in:");
    defaults->setValue(settings::kAppLanguage, QStringLiteral("de"));
    LanguageNotifier::shared().post();
    EXPECT_EQ(labels().first(), "Suchen in:");
    std::map<std::string, QStringList> shown;
    for (const std::string& code : Loc::supported()) {
        SCOPED_TRACE(code);
        defaults->setValue(settings::kAppLanguage, QString::fromStdString(code));
        LanguageNotifier::shared().post();
        shown[code] = labels();
        if (code == "en") {
            EXPECT_EQ(shown[code], english);
            continue;
        }
        for (int i = 0; i < english.size(); ++i)
            EXPECT_NE(shown[code][i], english[i]) << shown[code].join(" | ").toStdString();
    }
    // Chosen before the start: in force from the first dialog on.
    defaults->setValue(settings::kAppLanguage, QStringLiteral("ja"));
    const QtTranslations atStart;
    EXPECT_FALSE(atStart.loadedFile().isEmpty());
    EXPECT_EQ(labels(), shown["ja"]);
}
