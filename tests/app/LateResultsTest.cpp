// Every path a late result takes, from the door's own table (late::kPaths): for each, the work is
// started for a target, the target goes (or is no longer the one shown) before the result comes,
// and the result reaches nothing else: it went through the door, which found its target gone, and
// whatever now stands in the target's place is untouched. Where the table says such a result is
// said, the user is told. A path added to the table without a case here fails the test.
#include "../aiusage/UsageServer.h"
#include "../dictation/SpeechFixtures.h"
#include "../git/GitPanelViewTestSupport.h"
#include "../git/GitTestSupport.h"
#include "../git/LocalHttpServer.h"
#include "AppTestSupport.h"
#include "aiusage/AIUsageManager.h"
#include "app/dictation/DictationServiceAdapter.h"
#include "app/sidepanel/SidePanelColumn.h"
#include "app/webpicker/WebPickerServiceAdapter.h"
#include "chrome/AnswerKeys.h"
#include "chrome/MessageLayer.h"
#include "dictation/DictationManager.h"
#include "dictation/PocketSphinxBackend.h"
#include "dictation/WavFileAudioSource.h"
#include "editor/EditorCommands.h"
#include "editor/EditorView.h"
#include "git/ClickableFileRow.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelModel.h"
#include "git/InlineDiff.h"
#include "git/WorkedRepositories.h"
#include "palette/CommandPaletteView.h"
#include "platform/LateResult.h"
#include "support/CommandPaletteViewTestAccess.h"
#include "support/ShownTexts.h"
#include "support/Waits.h"
#include "webpicker/PickListModel.h"
#include "webpicker/WebPickerSidebarView.h"
#include "webpicker/WebPickerSubsystem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <map>

using namespace apptest;

namespace {

class LateResults : public AppTest {
public:
    // Each case below makes its target go before its result comes.
    // The window up, with its first tab's shell ready.
    void start() {
        launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
        settle();
        ASSERT_TRUE(waitForShell(view(0)));
    }

    // Whether `pane`'s screen shows `text`, once a marker typed after everything before it shows.
    static bool screenShows(TerminalView* pane, const QString& text) {
        static int markers = 0;
        const QString marker = QStringLiteral("MARK%1").arg(++markers);
        pane->process().write(QStringLiteral(" #%1\n").arg(marker));
        EXPECT_TRUE(waitForScreenText(pane, marker)) << marker.toStdString();
        return waitForScreenText(pane, text, 0);
    }

    // Waits until the door has found the target of a result of `path` gone since `before`.
    static bool goneSince(late::Path path, const late::Tally& before, int timeoutMs = 30000) {
        return QTest::qWaitFor([&] { return late::tally(path).gone > before.gone; }, timeoutMs);
    }

    QString toastText(const QString& identifier) const {
        QWidget* toast = app->toasts().toast(identifier);
        if (!toast) return {};
        QStringList texts;
        for (const testsupport::ShownText& shown : testsupport::shownTexts(toast)) texts << shown.text;
        return texts.join(QLatin1Char('\n'));
    }

    // Dictated into editor A, whose tab closes (vim's :q!) while the key is held: editor B, which
    // takes its place, gets nothing; the overlay holds the words.
    void dictatedText() {
        start();
        app->editorFiles().newTab();
        QPointer<EditorView> a = tab(1).editorView;
        app->editorFiles().newTab();
        QPointer<EditorView> b = tab(2).editorView;
        b->setContent(QStringLiteral("FILE-B "));
        app->workspace().switchToTab(1);
        settle();
        const QString wav = speechfixtures::spokenWav(QStringLiteral("list all files"));
        ASSERT_FALSE(wav.isEmpty());
        DictationManager* manager = dictationFrom(wav, speechfixtures::commandGrammar());
        QStringList shown;
        manager->onUndelivered = [&shown](const QString& text, TargetGone) { shown << text; };
        QStringList heard;
        const auto overlay = manager->onTranscriptionUpdate;
        manager->onTranscriptionUpdate = [&heard, overlay](const QString& text) {
            heard << text;
            overlay(text);
        };
        manager->pushToTalkPressed();
        // The words are heard, then A's tab goes while the key is still held.
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains(QStringLiteral("list all files")); },
                                    testsupport::kPatienceMs));
        ASSERT_TRUE(manager->isRecording());
        a->modes().onCloseRequested(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->isRecording(); }, testsupport::kPatienceMs))
            << "still recording";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return manager->state().kind == DictationState::Kind::idle; }, 60000));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QStringLiteral("FILE-B "));
        EXPECT_EQ(shown, QStringList{QStringLiteral("list all files")});
        manager->onUndelivered = nullptr;
        manager->onTranscriptionUpdate = overlay;
    }

    // A Python file formatted by a stand-in formatter that waits for the test; its tab closes
    // before the output comes: no tab gets the output, and nothing is said about a closed tab.
    void formatterOutput() {
        start();
        const QString tools = folder(QStringLiteral("tools"));
        const QString gate = tools + QStringLiteral("/gate");
        QFile script(tools + QStringLiteral("/black"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.02; done\nexec cat\n")
                         .arg(gate)
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        app->services().editor->commands()->searchDirs = {tools};
        const QString file = folder(QStringLiteral("code")) + QStringLiteral("/a.py");
        QFile py(file);
        ASSERT_TRUE(py.open(QIODevice::WriteOnly));
        py.write("x = {  'a':1 }\n");
        py.close();
        ASSERT_TRUE(app->editorFiles().openInNewTab(file));
        app->editorFiles().newTab();
        QPointer<EditorView> other = tab(2).editorView;
        other->setContent(QStringLiteral("OTHER"));
        app->workspace().switchToTab(1);
        settle();
        const late::Tally before = late::tally(late::Path::formatterOutput);
        app->services().editor->formatCurrentDocument();
        app->workspace().endings().closeTab(1);
        settle();
        QFile(gate).open(QIODevice::WriteOnly);
        ASSERT_TRUE(goneSince(late::Path::formatterOutput, before));
        EXPECT_EQ(other->text(), QStringLiteral("OTHER"));
        EXPECT_TRUE(toastText(QStringLiteral("editorFormatToast")).isEmpty());
    }

    // A large file loading into a new tab that closes before it is in: no tab is bound to it.
    void fileLoad() {
        start();
        const QString file = folder(QStringLiteral("big")) + QStringLiteral("/big.txt");
        QFile big(file);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(8 * 1024 * 1024, 'b'));
        big.close();
        const late::Tally before = late::tally(late::Path::fileLoad);
        ASSERT_TRUE(app->editorFiles().openInNewTab(file));
        const int index = app->workspace().tabs().activeTab();
        ASSERT_TRUE(tab(index).editorView->isLoading());
        app->workspace().endings().closeTabUnasked(index);
        ASSERT_TRUE(goneSince(late::Path::fileLoad, before));
        for (const TabState& t : app->workspace().tabs().tabs())
            EXPECT_NE(t.editorURL, QUrl::fromLocalFile(file));
    }

    // Keys typed after an answer, held until its work is done; the view they were for lost the
    // keyboard meanwhile: the field that has it now gets none of them.
    void heldKeys() {
        QWidget window;
        window.resize(300, 100);
        auto* target = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        target->setFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }, testsupport::kPatienceMs));
        AnswerKeys::Share share = MessageLayer::of(&window)->answerKeys().hold(&window, target);
        QTest::keyClicks(target, QStringLiteral("held"));
        EXPECT_TRUE(target->text().isEmpty()) << "held, not typed";
        other->setFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == other; }, testsupport::kPatienceMs));
        const late::Tally before = late::tally(late::Path::heldKeys);
        AnswerKeys::finish(share);
        ASSERT_TRUE(goneSince(late::Path::heldKeys, before));
        EXPECT_TRUE(other->text().isEmpty());
        EXPECT_TRUE(target->text().isEmpty());
    }

    // A pick comes while the second tab's pane has the keyboard; that tab closes before the paste:
    // the first tab's pane, on show now, gets nothing.
    void pickerPaste() {
        start();
        app->workspace().addTab();
        settle();
        TerminalView* second = view(1);
        ASSERT_TRUE(waitForShell(second));
        app->window()->activateWindow();
        second->setFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }, testsupport::kPatienceMs));
        WebPickerSubsystem picker(*defaults, std::make_unique<WebPickerServiceAdapter>());
        WebPickerSidebarView* sidebar = picker.createSidebar(nullptr);
        const late::Tally before = late::tally(late::Path::pickerPaste);
        emit sidebar->pickList().picked(QStringLiteral("<b>picked</b>"));
        app->workspace().endings().closeTab(1);
        settle();
        view(0)->setFocus();
        ASSERT_TRUE(goneSince(late::Path::pickerPaste, before));
        EXPECT_FALSE(screenShows(view(0), QStringLiteral("<b>picked</b>")));
        delete sidebar;
    }

    // An SSH profile's connection opens a tab and types its command a moment later; the tab is
    // closed before that: no pane gets the command.
    void sshCommand() {
        start();
        const late::Tally before = late::tally(late::Path::sshCommand);
        app->sidePanels().openSSHConnection(QStringLiteral("echo SSH-COMMAND-RAN"));
        app->workspace().endings().closeTab(app->workspace().tabs().activeTab());
        settle();
        ASSERT_TRUE(goneSince(late::Path::sshCommand, before));
        EXPECT_FALSE(screenShows(view(0), QStringLiteral("SSH-COMMAND-RAN")));
    }

    // Save in repository "a", which has no identity to commit with; the panel moves to "b" before
    // the answer comes: the error is said as a's, never as b's.
    void gitAction() {
        gittest::Sandbox box;
        const QString a = gittest::makeRepo(box, QStringLiteral("a"));
        const QString b = gittest::makeRepo(box, QStringLiteral("b"));
        gittest::git(a, {"config", "user.name", ""});
        gittest::git(a, {"config", "user.email", ""});
        gittest::writeFile(a + QStringLiteral("/new.txt"), "new\n");
        std::unique_ptr<GitPanelView> panel = gittest::makePanel();
        ASSERT_TRUE(gittest::showFolder(*panel, a));
        const late::Tally before = late::tally(late::Path::gitAction);
        ASSERT_TRUE(panel->actions().saveClicked(QStringLiteral("a change")));
        panel->model().updateCwd(b);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !panel->actions().gitBusy() && panel->actions().feedbackRepository() == a &&
                       !panel->model().isRefreshing() && panel->model().shown().topLevel == b;
            },
            30000));
        const QString said = panel->actions().feedbackText();
        EXPECT_TRUE(said.startsWith(QStringLiteral("In a: "))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Author identity unknown"))) << said.toStdString();
        EXPECT_GT(late::tally(late::Path::gitAction).gone, before.gone);
        // Back in "a", the error is a's own again.
        ASSERT_TRUE(gittest::showFolder(*panel, a));
        EXPECT_FALSE(panel->actions().feedbackText().startsWith(QStringLiteral("In a: ")));
    }

    // The panel follows "a" and at once "b": a's status, read meanwhile, is never shown as b's.
    void gitStatus() {
        gittest::Sandbox box;
        const QString a = gittest::makeRepo(box, QStringLiteral("a"));
        const QString b = gittest::makeRepo(box, QStringLiteral("b"));
        gittest::writeFile(a + QStringLiteral("/only-in-a.txt"), "a\n");
        GitPanelModel model;
        const late::Tally before = late::tally(late::Path::gitStatus);
        model.startRefreshing(a);
        model.updateCwd(b);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isRefreshing() && !model.awaitingStatus(); },
                                    testsupport::kPatienceMs));
        EXPECT_EQ(model.shown().topLevel, b);
        EXPECT_TRUE(model.fileEntries().empty());
        EXPECT_GT(late::tally(late::Path::gitStatus).gone, before.gone);
    }

    // A file's diff asked for and closed again before it came: it is not shown.
    void gitDiff() {
        gittest::Sandbox box;
        const QString a = gittest::makeRepo(box, QStringLiteral("a"));
        gittest::writeFile(a + QStringLiteral("/changed.txt"), "changed\n");
        std::unique_ptr<GitPanelView> panel = gittest::makePanel();
        ASSERT_TRUE(gittest::showFolder(*panel, a));
        const late::Tally before = late::tally(late::Path::gitDiff);
        ClickableFileRow* row = nullptr;
        for (ClickableFileRow* r : panel->findChildren<ClickableFileRow*>())
            if (r->entry.path == "changed.txt") row = r;
        ASSERT_NE(row, nullptr);
        // Opened and, in the same moment, closed again.
        row->onClick();
        row->onClick();
        ASSERT_TRUE(goneSince(late::Path::gitDiff, before));
        EXPECT_TRUE(panel->findChildren<InlineDiffView*>().isEmpty());
    }

    // "a" fetches from a remote that never answers; the panel moves to "b" meanwhile: the end of
    // a's fetch is not taken for b's.
    void gitFetch() {
        gittest::Sandbox box;
        LocalHttpServer silent(true);
        const QString a = gittest::makeRepo(box, QStringLiteral("a"));
        const QString b = gittest::makeRepo(box, QStringLiteral("b"));
        gittest::git(a, {"remote", "add", "origin", silent.url().toString() + QStringLiteral("/r.git")});
        workedrepos::remember(a + QStringLiteral("/.git"));
        GitPanelModel model;
        model.timeLimits.networkMs = 1500;
        const late::Tally before = late::tally(late::Path::gitFetch);
        model.startRefreshing(a);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.isFetching(); }, testsupport::kPatienceMs));
        model.updateCwd(b);
        ASSERT_TRUE(goneSince(late::Path::gitFetch, before));
        EXPECT_EQ(model.shown().topLevel, b);
    }

    // A usage request goes out with one account's token; the credentials are read afresh to
    // another's before the answer comes: the answer is not shown as the new account's.
    void usageRefresh() {
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(folder(QStringLiteral("usage-home"))));
        const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
        const auto writeToken = [&](const QString& token) {
            const QString path =
                folder(QStringLiteral("usage-home/.claude")) + QStringLiteral("/.credentials.json");
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(
                QJsonDocument(QJsonObject{{"claudeAiOauth", QJsonObject{{"accessToken", token}}}}).toJson());
        };
        usagetest::UsageServer server;
        server.answers = {{200, R"({"five_hour":{"utilization":12}})", true}};
        AIUsageManager manager(*defaults);
        manager.setBaseUrl(server.baseUrl());
        manager.setTlsTrust(usagetest::clientTrust());
        manager.setLogPath(dir.filePath(QStringLiteral("usage.log")));
        int published = 0;
        manager.onUpdate = [&](const std::optional<AIUsageData>&) { ++published; };
        writeToken(QStringLiteral("first-account"));
        const late::Tally before = late::tally(late::Path::usageRefresh);
        manager.fetchUsage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, testsupport::kPatienceMs));
        writeToken(QStringLiteral("second-account"));
        manager.clearData();
        ASSERT_EQ(manager.readToken(), QStringLiteral("second-account"));
        server.releaseHeld();
        ASSERT_TRUE(goneSince(late::Path::usageRefresh, before));
        EXPECT_EQ(published, 0);
        EXPECT_FALSE(manager.latestData());
    }

    // The palette opened over the second tab, which closes before a command is chosen: "Clear"
    // clears nothing of the tab on show now, and says why.
    void paletteCommand() {
        start();
        view(0)->process().write(QStringLiteral("seq 1 200\n"));
        ASSERT_TRUE(waitForScreenText(view(0), QStringLiteral("200")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view(0)->terminal().scrollback().size() > 0; },
                                    testsupport::kPatienceMs));
        app->workspace().addTab();
        settle();
        app->services().palette->toggleCommandPalette();
        auto* palette = app->contentView()->findChild<CommandPaletteView*>();
        ASSERT_NE(palette, nullptr);
        app->workspace().endings().closeTab(1);
        settle();
        const late::Tally before = late::tally(late::Path::paletteCommand);
        QLineEdit* field = internals(*palette).searchField();
        QTest::keyClicks(field, QStringLiteral("Clear"));
        ASSERT_FALSE(internals(*palette).filtered().empty());
        ASSERT_EQ(internals(*palette).filtered().front().title, QStringLiteral("Clear"));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(goneSince(late::Path::paletteCommand, before));
        EXPECT_GT(view(0)->terminal().scrollback().size(), 0u) << "the tab on show was cleared";
        EXPECT_TRUE(
            toastText(QStringLiteral("paletteTabGone")).contains(QStringLiteral("no longer on show")));
    }
};

} // namespace

TEST_F(LateResults, EveryPathReachesItsOwnTargetOrNothing) {
    using late::Path;
    const std::map<Path, void (LateResults::*)()> cases = {
        {Path::dictatedText, &LateResults::dictatedText},
        {Path::formatterOutput, &LateResults::formatterOutput},
        {Path::fileLoad, &LateResults::fileLoad},
        {Path::heldKeys, &LateResults::heldKeys},
        {Path::pickerPaste, &LateResults::pickerPaste},
        {Path::sshCommand, &LateResults::sshCommand},
        {Path::gitAction, &LateResults::gitAction},
        {Path::gitStatus, &LateResults::gitStatus},
        {Path::gitDiff, &LateResults::gitDiff},
        {Path::gitFetch, &LateResults::gitFetch},
        {Path::usageRefresh, &LateResults::usageRefresh},
        {Path::paletteCommand, &LateResults::paletteCommand},
    };
    for (const late::PathRule& rule : late::kPaths) {
        SCOPED_TRACE(std::string(rule.name));
        const auto it = cases.find(rule.path);
        ASSERT_NE(it, cases.end()) << "no case for the late result \"" << rule.name << "\"";
        // The git cases give the process a home of their own; the next case has the test's again.
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        const late::Tally before = late::tally(rule.path);
        (this->*it->second)();
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", config);
        EXPECT_GT(late::tally(rule.path).gone, before.gone) << "the result never met the door";
        // The next case starts a program of its own: no tabs saved by this one, no text kept.
        TearDown();
        QFile::remove(dir.filePath(QStringLiteral("defaults.json")));
        QDir(dir.filePath(QStringLiteral("recovery"))).removeRecursively();
        QDir(dir.filePath(QStringLiteral("recovery-fallback"))).removeRecursively();
        SetUp();
    }
}
