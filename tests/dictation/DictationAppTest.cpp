// Dictation in the running controller: the microphone button starts and ends a session whose audio
// comes from a spoken WAV file through the real recogniser, and the text reaches the pane or the
// editor that was active when the session started.
#include "SpeechFixtures.h"
#include "app/AppTestSupport.h"
#include "app/dictation/DictationServiceAdapter.h"
#include "chrome/AlertSheetView.h"
#include "chrome/HeaderBarView.h"
#include "chrome/SymbolHoverButton.h"
#include "dictation/DictationManager.h"
#include "dictation/PocketSphinxBackend.h"
#include "dictation/WavFileAudioSource.h"
#include "editor/EditorView.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/Artifacts.h"
#include "support/HeaderBarViewTestAccess.h"
#include "support/Waits.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTest>

namespace {

using Kind = DictationState::Kind;

class DictationAppTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        wav = speechfixtures::spokenWav(QStringLiteral("list all files"));
        ASSERT_FALSE(wav.isEmpty());
    }

    // The launched controller with dictation from the WAV file and the command grammar.
    void launchWithSpokenFile(const QString& source = {}) {
        launch();
        // The window comes up a moment after the launch, at its own size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
        settle();
        DictationParts parts;
        parts.backend = std::make_unique<PocketSphinxBackend>(PocketSphinxBackend::Config{
            QStringLiteral("/usr/share/pocketsphinx/model/en-us"), speechfixtures::commandGrammar()});
        auto audio = std::make_unique<WavFileAudioSource>(source.isEmpty() ? wav : source,
                                                          WavFileAudioSource::Pace::asFastAsPossible);
        microphone = audio.get();
        parts.audio = std::move(audio);
        app->services().dictation = makeDictationService(
            *defaults, app->workspace(), internals(*app).headerView(), app->window(), std::move(parts));
        manager = app->services().dictation->manager();
        ASSERT_NE(manager, nullptr);
        // The tip shown at the first recording is not what these tests look at.
        defaults->setValue(QStringLiteral("dictationFnConflictShown"), true);
        const auto show = manager->onTranscriptionUpdate;
        manager->onTranscriptionUpdate = [this, show](const QString& text) {
            heard << text;
            show(text);
        };
    }

    void clickMic() {
        QTest::mouseClick(internals(*internals(*app).headerView()).micButton(), Qt::LeftButton);
    }

    // Click, speak, and click again once the words are recognised (or hide or minimise the window,
    // which ends the session the same way); the session then ends.
    enum class End { click, hideWindow, minimiseWindow };
    void dictateWithTheButton(const std::function<void()>& duringSession = {}, End end = End::click) {
        clickMic();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return manager->state().kind == Kind::listening ||
                       manager->state().kind == Kind::transcribing;
            },
            testsupport::kPatienceMs));
        if (duringSession) duringSession();
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains(QStringLiteral("list all files")); },
                                    testsupport::kPatienceMs))
            << heard.join(QStringLiteral(" | ")).toStdString();
        if (end == End::click)
            clickMic();
        else if (end == End::hideWindow)
            app->window()->hide();
        else
            app->window()->showMinimized();
        ASSERT_NE(manager->state().kind, Kind::transcribing);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return manager->state().kind == Kind::idle; }, testsupport::kPatienceMs));
    }

    QString wav;
    DictationManager* manager = nullptr;
    WavFileAudioSource* microphone = nullptr;
    QStringList heard;
};

TEST_F(DictationAppTest, TextReachesTheFirstPaneAsABracketedPasteAfterATabSwitch) {
    launchWithSpokenFile();
    TerminalView* first = view(0);
    ASSERT_TRUE(apptest::waitForShell(first));
    // The shell turns bracketed paste on and hands the raw bytes to a file: 26 bytes are the
    // markers around the 14 of the words.
    const QString out = folder(QStringLiteral("paste")) + QStringLiteral("/received");
    first->process().write(
        QStringLiteral("printf '\\033[?2004h'; stty -icanon -echo; head -c 26 > '%1'; stty sane\n").arg(out));
    ASSERT_TRUE(apptest::waitForForegroundProgram(first, QStringLiteral("head")));

    dictateWithTheButton([&] {
        app->workspace().addTab();
        ASSERT_EQ(app->workspace().tabs().activeTab(), 1);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(out).size() == 26; }, testsupport::kPatienceMs));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\x1b[200~list all files\x1b[201~"));
    ASSERT_TRUE(apptest::waitForShellInForeground(first));
}

TEST_F(DictationAppTest, EditorTargetInsertsAtTheSelectionOnceAHiddenWindowIsBack) {
    launchWithSpokenFile();
    app->editorFiles().newTab();
    const int index = app->workspace().tabs().activeTab();
    EditorView* editor = tab(index).editorView;
    ASSERT_NE(editor, nullptr);
    editor->setContent(QStringLiteral("please DELETE now"));
    QTextCursor cursor = editor->textView()->textCursor();
    cursor.setPosition(7);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    editor->textView()->setTextCursor(cursor);

    // Hiding ends the session; the words are not typed into the hidden window but wait for it.
    dictateWithTheButton({}, End::hideWindow);
    EXPECT_EQ(editor->text(), QStringLiteral("please DELETE now"));
    app->window()->show();
    EXPECT_EQ(editor->text(), QStringLiteral("please list all files now"));
}

// Minimised, the window is off the screen as much as hidden: the words wait for it there too.
TEST_F(DictationAppTest, EditorTargetWaitsForAMinimisedWindowToComeBack) {
    launchWithSpokenFile();
    app->editorFiles().newTab();
    EditorView* editor = tab(app->workspace().tabs().activeTab()).editorView;
    ASSERT_NE(editor, nullptr);
    editor->setContent(QStringLiteral("kept: "));
    editor->textView()->moveCursor(QTextCursor::End);

    dictateWithTheButton({}, End::minimiseWindow);
    ASSERT_TRUE(app->window()->isMinimized());
    EXPECT_EQ(editor->text(), QStringLiteral("kept: "));
    EXPECT_EQ(manager->keptCount(), 1);
    app->window()->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->keptCount() == 0; }, testsupport::kPatienceMs));
    EXPECT_EQ(editor->text(), QStringLiteral("kept: list all files"));
}

// Words dictated into a document while "File changed on disk" asks about it make that question
// the one about unsaved text: Keep is what Return gives, and the words stay. Asked while the
// document was clean, it offered Reload as the default, which would have thrown them away.
TEST_F(DictationAppTest, WordsDictatedBehindTheChangedOnDiskQuestionAreNotReloadedAway) {
    launchWithSpokenFile();
    const QString big = folder(QStringLiteral("disk")) + QStringLiteral("/big.txt");
    const auto write = [&](const QByteArray& bytes) {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write("first version\n");
    ASSERT_TRUE(app->editorFiles().openInNewTab(big));
    EditorView* editor = tab(app->workspace().tabs().activeTab()).editorView;
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs));
    settle();
    editor->textView()->moveCursor(QTextCursor::End);

    // Another program rewrites the file while the window is away; shown again, the tab asks.
    app->window()->hide();
    write("second version\n");
    app->window()->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->question() && editor->question()->isVisible(); },
                                testsupport::kPatienceMs));
    ASSERT_EQ(editor->question()->question(), Question::changedOnDiskShow);
    ASSERT_FALSE(editor->isDirty());

    // A session aimed at the document, its words typed in behind the question.
    manager->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains(QStringLiteral("list all files")); },
                                testsupport::kPatienceMs))
        << heard.join(QStringLiteral(" | ")).toStdString();
    manager->stopAndCommit();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager->state().kind == Kind::idle; }, testsupport::kPatienceMs));
    ASSERT_TRUE(editor->text().contains(QStringLiteral("list all files"))) << editor->text().toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->question() && editor->question()->isVisible(); },
                                testsupport::kPatienceMs));
    AlertSheetView* question = editor->question();
    EXPECT_EQ(question->message(), qs(Loc::editorReloadDiscards())) << question->message().toStdString();
    ASSERT_GE(question->defaultAnswer(), 0);
    EXPECT_EQ(question->answerButtons()[question->defaultAnswer()]->accessibleName(), qs(Loc::editorKeep()));
    // Return, as the user presses it.
    QTest::keyClick(app->window(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->question() == nullptr; }, testsupport::kPatienceMs));
    settle();
    EXPECT_TRUE(editor->text().contains(QStringLiteral("list all files")))
        << "Return threw the dictated words away: " << editor->text().toStdString();
}

// The overlay's text while it is on screen; empty when it is not.
QString overlayText() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Dictation"))
            if (auto* label = w->findChild<QLabel*>()) return label->text();
    return {};
}

TEST_F(DictationAppTest, AMicrophoneThatGoesAwayEndsTheSessionWithoutTextAndTheOverlaySaysSo) {
    launchWithSpokenFile();
    TerminalView* first = view(0);
    ASSERT_TRUE(apptest::waitForShell(first));
    const QString out = folder(QStringLiteral("lost")) + QStringLiteral("/received");
    first->process().write(QStringLiteral("stty -icanon -echo; cat > '%1'\n").arg(out));
    ASSERT_TRUE(apptest::waitForForegroundProgram(first, QStringLiteral("cat")));

    clickMic();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains(QStringLiteral("list all files")); },
                                testsupport::kPatienceMs))
        << heard.join(QStringLiteral(" | ")).toStdString();
    microphone->unplug();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager->state().kind == Kind::error; }, testsupport::kPatienceMs));
    EXPECT_EQ(manager->state().message, DictationManager::microphoneLost());
    EXPECT_EQ(overlayText(), DictationManager::microphoneLost());
    EXPECT_FALSE(manager->isRecording());

    // Whatever the pane got comes before a marker typed now: only the marker arrives.
    first->process().write(QStringLiteral("#"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(out).size() > 0; }, testsupport::kPatienceMs));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("#"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager->state().kind == Kind::idle; }, testsupport::kPatienceMs));
    EXPECT_TRUE(overlayText().isEmpty());
    first->process().write(QStringLiteral("\x03"));
}

// The sheet over the window, if one is up.
AlertSheetView* sheetIn(QWidget* content) {
    const auto sheets = content->findChildren<AlertSheetView*>();
    return sheets.isEmpty() ? nullptr : sheets.last();
}

bool anyMessageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w)) return true;
    return false;
}

TEST_F(DictationAppTest, WithoutAMicrophoneASheetSaysSoAndOffersTheSoundSettings) {
    // A source that cannot be opened stands for a machine without a microphone.
    launchWithSpokenFile(QStringLiteral("/nonexistent/microphone.wav"));
    clickMic();
    AlertSheetView* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = sheetIn(app->contentView())) != nullptr; },
                                testsupport::kPatienceMs));
    EXPECT_EQ(sheet->title().toLower(), QStringLiteral("no microphone found"));
    EXPECT_TRUE(sheet->message().contains(QStringLiteral("no microphone"))) << sheet->message().toStdString();
    EXPECT_FALSE(sheet->title().contains(QStringLiteral("Permission")));
    EXPECT_FALSE(anyMessageBox()) << "the alert is the window's own sheet, not a message box";
    QStringList answers;
    for (QWidget* button : sheet->answerButtons()) answers << button->accessibleName();
    EXPECT_TRUE(answers.contains(QStringLiteral("Cancel"))) << answers.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(manager->state().kind, Kind::error);
    QTest::keyClick(app->window(), Qt::Key_Escape);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sheetIn(app->contentView()) == nullptr; }, testsupport::kPatienceMs))
        << "Escape cancels it";
}

TEST_F(DictationAppTest, TheFirstRecordingsTipIsASheetThatHoldsTheKeyboardUntilAnswered) {
    launchWithSpokenFile();
    defaults->setValue(QStringLiteral("dictationFnConflictShown"), false);
    clickMic();
    AlertSheetView* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = sheetIn(app->contentView())) != nullptr; },
                                testsupport::kPatienceMs));
    EXPECT_EQ(sheet->title(), QStringLiteral("Tip: Push to Talk"));
    EXPECT_TRUE(sheet->message().contains(QStringLiteral("Right Ctrl"))) << sheet->message().toStdString();
    EXPECT_FALSE(anyMessageBox());
    // The window's keys are the tip's, as under every sheet (AppModalKeys shows nothing gets behind).
    QTest::keyClick(app->window(), Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sheetIn(app->contentView()) == nullptr; }, testsupport::kPatienceMs))
        << "Return answers the tip";
    clickMic();
}

TEST_F(DictationAppTest, ArtifactMicrophoneButtonStates) {
    launchWithSpokenFile();
    HeaderBarView* header = internals(*app).headerView();
    QWidget* button = internals(*header).micButton();
    QWidget* content = app->contentView();
    const QRect area = QRect(button->mapTo(content, QPoint(0, 0)), button->size()).adjusted(-6, -6, 6, 6);
    const std::vector<DictationState> states = {
        DictationState::idle(), DictationState::of(Kind::listening),
        DictationState::error(DictationManager::recognizerUnavailable())};
    QImage strip(area.width() * 2 * int(states.size()), area.height() * 2, QImage::Format_ARGB32);
    strip.fill(Qt::black);
    QPainter painter(&strip);
    for (std::size_t i = 0; i < states.size(); ++i) {
        header->updateMicButton(states[i]);
        ASSERT_TRUE(testsupport::waitForAnimationsToEnd({header}));
        QImage shot = testsupport::snapshot(content, area);
        shot.setDevicePixelRatio(1.0);
        painter.drawImage(int(i) * area.width() * 2, 0, shot);
    }
    painter.end();
    EXPECT_TRUE(strip.save(testsupport::artifactsDir() + QStringLiteral("/dictation-mic-button-states.png")));
}

} // namespace
