// Dictated text and the place it was spoken for, in the running controller: real tabs, real shells
// in real pseudo-terminals, the real recogniser hearing a spoken WAV file, and the manager's time
// stepped by the test. The place changes while the key is held or while the last words are worked
// out: its tab closed, moved, reordered, replaced, its split closed, its shell ended. The words
// reach that place, wherever its tab now stands, or nowhere: then the overlay holds them to be
// copied, and the microphone stopped at the first look after the place went.
#include "DictationFakes.h"
#include "RecordingFixtures.h"
#include "SpeechFixtures.h"
#include "app/AppTestSupport.h"
#include "app/dictation/DictationServiceAdapter.h"
#include "dictation/DictationManager.h"
#include "dictation/DictationOverlay.h"
#include "editor/EditorInputModes.h"
#include "editor/EditorTestSupport.h"
#include "editor/EditorView.h"
#include "support/PaneProcessTestAccess.h"
#include "support/TestPrograms.h"
#include "support/Waits.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <csignal>

namespace {

using Kind = DictationState::Kind;
using recordingfixtures::LoggedMicrophone;
using recordingfixtures::WatchedRecogniser;

const QString kWords = QStringLiteral("list all files");

// The place the words are spoken for: the second pane of a split terminal tab, or an editor tab.
enum class Target { pane, editor };
// When the place changes: while the key is held (the microphone records), or after its release
// while the recogniser still works out the last words.
enum class When { hold, transcription };

class DictationTargetTest : public apptest::AppTest {
protected:
    // Tabs: 0 a terminal, 1 editor "A", 2 editor "B", 3 a terminal split in two with its second pane
    // on show; the session begins on tab 3's second pane or on editor A.
    void arrange(Target target) {
        launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
        app->editorFiles().newTab();
        editorA = tab(1).editorView;
        editorA->setContent(QStringLiteral("FILE-A "));
        editorA->textView()->moveCursor(QTextCursor::End);
        app->editorFiles().newTab();
        editorB = tab(2).editorView;
        editorB->setContent(QStringLiteral("FILE-B "));
        app->workspace().addTab();
        app->workspace().toggleSplit(true);
        settle();
        firstPane = view(0);
        pane = tab(3).splitContainer->secondaryView();
        ASSERT_TRUE(apptest::waitForShell(firstPane));
        ASSERT_TRUE(apptest::waitForShell(view(3)));
        ASSERT_TRUE(apptest::waitForShell(pane));
        app->workspace().switchToTab(target == Target::pane ? 3 : 1);
        settle();

        const QString wav = speechfixtures::spokenWav(kWords);
        ASSERT_FALSE(wav.isEmpty());
        std::vector<std::int16_t> all;
        ASSERT_EQ(WavFileAudioSource::readSamples(wav, &all), std::nullopt);
        samples = all.size();
        DictationParts parts;
        auto c = std::make_unique<SteppedClock>();
        clock = c.get();
        auto m = std::make_unique<LoggedMicrophone>(wav, *clock);
        microphone = m.get();
        auto b = std::make_unique<WatchedRecogniser>(PocketSphinxBackend::Config{
            QStringLiteral("/usr/share/pocketsphinx/model/en-us"), speechfixtures::commandGrammar()});
        recogniser = b.get();
        parts.backend = std::move(b);
        parts.audio = std::move(m);
        parts.clock = std::move(c);
        defaults->setValue(QStringLiteral("dictationFnConflictShown"), true);
        defaults->setValue(QStringLiteral("dictationLocale"), QStringLiteral("en_US"));
        app->services().dictation = makeDictationService(
            *defaults, app->workspace(), internals(*app).headerView(), app->window(), std::move(parts));
        manager = app->services().dictation->manager();
    }

    // What happens between two moments: the file is heard, the recogniser answers (or holds its
    // final text), and the change has taken effect.
    void settleMoment(const std::function<bool()>& changeDone) {
        testsupport::drainEvents();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const Kind kind = manager->state().kind;
                if (kind == Kind::requesting || kind == Kind::starting) return false;
                if (manager->isRecording() && microphone->handed() < samples) return false;
                if (changeDone && !changeDone()) return false;
                return recogniser->awaitingFinal() == 0;
            },
            120000))
            << "state " << int(manager->state().kind);
        settle();
        testsupport::drainEvents();
    }

    // Whether `view`'s screen shows `text`, once a marker typed after everything before it shows.
    bool screenShows(TerminalView* view, const QString& text) {
        static int markers = 0;
        const QString marker = QStringLiteral("MARK%1").arg(++markers);
        view->process().write(QStringLiteral(" #%1\n").arg(marker));
        EXPECT_TRUE(apptest::waitForScreenText(view, marker)) << marker.toStdString();
        return apptest::waitForScreenText(view, text, 0);
    }

    // A program of its own for the next case: no saved tabs, no kept text.
    void restart() {
        TearDown();
        QFile::remove(dir.filePath(QStringLiteral("defaults.json")));
        QDir(dir.filePath(QStringLiteral("recovery"))).removeRecursively();
        QDir(dir.filePath(QStringLiteral("recovery-fallback"))).removeRecursively();
        SetUp();
    }

    // A file of `bytes` lines of text ("OTHER" and the line's number), a new one each time.
    QString anotherFile(int bytes) {
        static int files = 0;
        const QString path = folder(QStringLiteral("files")) + QStringLiteral("/other-%1.txt").arg(++files);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text;
        for (int line = 0; text.size() < bytes; ++line) text += "OTHER " + QByteArray::number(line) + '\n';
        file.write(text);
        return path;
    }

    // The target's own tab, wherever it stands now.
    int targetTab(Target target) const {
        const TabList& tabs = app->workspace().tabs();
        if (target == Target::editor) return tabs.indexOfEditorView(editorA);
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.at(i).panes().contains(pane.data())) return i;
        return -1;
    }

    // A change made at its moment; what it returns tells when it has taken effect (none: at once).
    struct Change {
        const char* name;
        // What of the place the words were spoken for goes, for a pane and for an editor; none
        // when it stays.
        std::optional<TargetGone> paneGoes;
        std::optional<TargetGone> editorGoes;
        std::function<std::function<bool()>(Target)> apply;
    };
    void run(Target target, When when, const Change& change);

    // The overlay's panel on show, if any.
    static QWidget* overlayPanel() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Dictation")) return w;
        return nullptr;
    }

    QPointer<EditorView> editorA;
    QPointer<EditorView> editorB;
    QPointer<TerminalView> firstPane;
    QPointer<TerminalView> pane;
    std::size_t samples = 0;
    SteppedClock* clock = nullptr;
    LoggedMicrophone* microphone = nullptr;
    WatchedRecogniser* recogniser = nullptr;
    DictationManager* manager = nullptr;
};

void DictationTargetTest::run(Target target, When when, const Change& change) {
    SCOPED_TRACE(std::string(change.name) + (target == Target::pane ? ", pane" : ", editor") +
                 (when == When::hold ? ", while held" : ", while transcribed"));
    arrange(target);
    if (HasFatalFailure()) return;
    const std::optional<TargetGone> went = target == Target::pane ? change.paneGoes : change.editorGoes;
    const bool goes = went.has_value();
    const QString documentA = editorA->documentId();
    const QString documentB = editorB->documentId();
    // The key is held from 0 to 2000; the change comes at 1000 while it is held, or right after the
    // release while the last words are worked out (their final text held back until it is made).
    manager->pushToTalkPressed();
    settleMoment({});
    clock->advance(1000);
    if (when == When::hold) {
        settleMoment(change.apply(target));
        clock->advance(1000);
        manager->endRecording(RecordingEnd::keyReleased);
        settleMoment({});
    } else {
        settleMoment({});
        clock->advance(1000);
        recogniser->holdFinals();
        manager->endRecording(RecordingEnd::keyReleased);
        settleMoment(change.apply(target));
        recogniser->releaseFinals();
        settleMoment({});
    }
    clock->advance(60000);
    settleMoment({});

    EXPECT_EQ(manager->state().kind, Kind::idle) << manager->state().message.toStdString();
    EXPECT_FALSE(manager->isRecording());
    const long long stop = goes && when == When::hold ? 1000 + DictationManager::kTargetCheckMs : 2000;
    EXPECT_EQ(microphone->intervals, (std::vector<std::pair<long long, long long>>{{0, stop}}));

    // The words reached their own place, and no other: not the document that took its place.
    if (editorA && editorA->documentId() == documentA) {
        EXPECT_EQ(editorA->text(),
                  QStringLiteral("FILE-A ") + (target == Target::editor && !goes ? kWords : QString()));
    } else if (editorA) {
        EXPECT_FALSE(editorA->text().contains(kWords));
    }
    if (editorB && editorB->documentId() == documentB) {
        EXPECT_EQ(editorB->text(), QStringLiteral("FILE-B "));
    } else if (editorB) {
        EXPECT_FALSE(editorB->text().contains(kWords));
    }
    for (TerminalView* view : app->workspace().tabs().allTerminalViews()) {
        const bool own = target == Target::pane && !goes && view == pane;
        EXPECT_EQ(screenShows(view, kWords), own) << "pane " << view->process().tabId().toStdString();
    }
    // Words typed nowhere are held on show, to be copied.
    QWidget* panel = overlayPanel();
    if (!goes) {
        EXPECT_EQ(panel, nullptr);
        return;
    }
    ASSERT_NE(panel, nullptr) << "the words are shown";
    EXPECT_TRUE(panel->findChild<QLabel*>()->text().contains(kWords));
    // With what went: the tab, or only its split, its shell or its document.
    EXPECT_TRUE(panel->findChild<QLabel*>()->text().startsWith(DictationOverlay::goneText(*went)))
        << panel->findChild<QLabel*>()->text().toStdString();
    QPushButton* copy = panel->findChild<QPushButton*>();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isVisible());
    QApplication::clipboard()->clear();
    copy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), kWords);
}

TEST_F(DictationTargetTest, TheWordsReachTheirOwnPlaceOrNowhere) {
    const auto atOnce = [] { return std::function<bool()>(); };
    const std::vector<Change> changes = {
        {"its tab closed", TargetGone::tab, TargetGone::tab,
         [&](Target target) {
             app->workspace().endings().closeTab(targetTab(target));
             return atOnce();
         }},
        {"the first tab closed, so that its tab moves up", std::nullopt, std::nullopt,
         [&](Target) {
             app->workspace().endings().closeTab(0);
             return atOnce();
         }},
        {"its tab moved to the front", std::nullopt, std::nullopt,
         [&](Target target) {
             app->workspace().reorderTab(targetTab(target), 0);
             return atOnce();
         }},
        {"the tabs around it reordered", std::nullopt, std::nullopt,
         [&](Target target) {
             // Editor B takes editor A's place, or the first terminal the split tab's.
             if (target == Target::editor)
                 app->workspace().reorderTab(2, 1);
             else
                 app->workspace().reorderTab(0, 3);
             return atOnce();
         }},
        {"its tab replaced in place (vim's :q!, then a new tab moved there)", TargetGone::tab,
         TargetGone::tab,
         [&](Target target) {
             Workspace& w = app->workspace();
             const int at = targetTab(target);
             if (target == Target::editor) {
                 // What vim's ":q!" asks of the tab.
                 editorA->modes().onCloseRequested(true);
                 app->editorFiles().newTab();
             } else {
                 w.endings().closeTabUnasked(at);
                 w.addTab();
             }
             w.reorderTab(w.tabs().count() - 1, at);
             return atOnce();
         }},
        {"the split closed", TargetGone::pane, std::nullopt,
         [&](Target) {
             app->workspace().endings().closePane(pane);
             return atOnce();
         }},
        {"a shell ends: the pane's own (its split closes with it), or the first tab's", TargetGone::pane,
         std::nullopt,
         [&](Target target) {
             const QPointer<TerminalView> ending = target == Target::pane ? pane : firstPane;
             ::kill(PaneProcessTestAccess(ending->process()).shellPid(), SIGKILL);
             // Its pane leaves the tabs once the end is seen.
             return std::function<bool()>([this, ending] {
                 return !ending || !app->workspace().tabs().allTerminalViews().contains(ending.data());
             });
         }},
        {"another file opened into its tab", std::nullopt, TargetGone::document,
         [&](Target) {
             // Through the open command while editor A is on show; for the pane, A is just another
             // tab, which the test opens the file into itself.
             const QString other = anotherFile(64);
             if (app->workspace().tabs().activeTab() == targetTab(Target::editor)) {
                 fileAnswers = {other};
                 app->editorFiles().openIntoActiveTab();
             } else {
                 editortest::loadFile(*editorA, other);
             }
             return atOnce();
         }},
        {"a large file opened into its tab, read in the background", std::nullopt, TargetGone::document,
         [&](Target) {
             editortest::loadFile(*editorA, anotherFile(1024 * 1024));
             return std::function<bool()>([this] { return editorA && !editorA->isLoading(); });
         }},
        {"a shell replaced by another: the pane's own, or the first tab's", TargetGone::shell, std::nullopt,
         [&](Target target) {
             const QPointer<TerminalView> switched = target == Target::pane ? pane : firstPane;
             const quint64 before = switched->process().shellRun();
             app->workspace().endings().switchShellOf(switched, 0);
             return std::function<bool()>([switched, before] {
                 return switched && switched->process().shellRun() != before &&
                        apptest::waitForShell(switched, 0);
             });
         }},
    };
    for (const Change& change : changes)
        for (const Target target : {Target::pane, Target::editor})
            for (const When when : {When::hold, When::transcription}) {
                run(target, when, change);
                restart();
            }
}

// The words are spoken to the program in front of the pane when the key went down: vim in insert
// mode gets them while it stays; when it ends (and a pager starts after it) or a pager starts in
// front of the shell, nobody gets them, neither the shell's command line nor the pager, whose keys
// are commands: they are shown to be copied, with what went.
TEST_F(DictationTargetTest, TheWordsReachTheProgramTheyWereSpokenToOrNobody) {
    struct Case {
        const char* name;
        // What the pane runs when the key goes down.
        const char* command;
        When when;
        // What happens at that moment; none for nothing.
        std::function<void()> change;
        bool delivered;
    };
    const QString file = folder(QStringLiteral("program")) + QStringLiteral("/notes.txt");
    const QString story = folder(QStringLiteral("program")) + QStringLiteral("/story.txt");
    {
        QFile out(story);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("once upon a time\n");
    }
    // vim as scripts/install-deps installs it; `vim` itself is not there on a fresh machine.
    const QString vim = testProgram(QStringLiteral("vim.tiny"));
    ASSERT_FALSE(vim.isEmpty());
    const QString vimThenLess = QStringLiteral("'%1' -u NONE -N '%2'; less '%3'").arg(vim, file, story);
    const auto quitVim = [this] {
        pane->process().write(QStringLiteral("\x1b:q!\r"));
        ASSERT_TRUE(apptest::waitForForegroundProgram(pane, QStringLiteral("less")) ||
                    apptest::waitForShellInForeground(pane));
    };
    const std::vector<Case> cases = {
        {"vim stays in front", "vim", When::hold, {}, true},
        {"vim ends while the key is held", "vim", When::hold, quitVim, false},
        {"vim ends and less starts while the words are worked out", "vim; less", When::transcription, quitVim,
         false},
        {"less starts in front of the shell while the key is held", "", When::hold,
         [&] {
             pane->process().write(QStringLiteral("less '%1'\r").arg(story));
             ASSERT_TRUE(apptest::waitForForegroundProgram(pane, QStringLiteral("less")));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        arrange(Target::pane);
        if (HasFatalFailure()) return;
        const QString command = QString::fromUtf8(c.command);
        if (command.startsWith(QStringLiteral("vim"))) {
            pane->process().write((command == QStringLiteral("vim")
                                       ? QStringLiteral("'%1' -u NONE -N '%2'").arg(vim, file)
                                       : vimThenLess) +
                                  QStringLiteral("\r"));
            ASSERT_TRUE(apptest::waitForForegroundProgram(pane, QStringLiteral("vim.tiny")));
            pane->process().write(QStringLiteral("i"));
            ASSERT_TRUE(apptest::waitForScreenText(pane, QStringLiteral("-- INSERT --")));
        }

        manager->pushToTalkPressed();
        settleMoment({});
        clock->advance(1000);
        if (c.when == When::hold) {
            if (c.change) c.change();
            settleMoment({});
            clock->advance(1000);
            manager->endRecording(RecordingEnd::keyReleased);
        } else {
            clock->advance(1000);
            recogniser->holdFinals();
            manager->endRecording(RecordingEnd::keyReleased);
            settleMoment({});
            if (c.change) c.change();
            recogniser->releaseFinals();
        }
        settleMoment({});
        clock->advance(60000);
        settleMoment({});
        EXPECT_EQ(manager->state().kind, Kind::idle);

        QWidget* panel = overlayPanel();
        if (c.delivered) {
            EXPECT_EQ(panel, nullptr);
            // Written by vim itself: the words are in its text.
            pane->process().write(QStringLiteral("\x1b:wq\r"));
            ASSERT_TRUE(apptest::waitForShellInForeground(pane));
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(written.readAll()).trimmed(), kWords);
        } else {
            ASSERT_NE(panel, nullptr) << "the words are shown";
            const QString shown = panel->findChild<QLabel*>()->text();
            EXPECT_TRUE(shown.startsWith(DictationOverlay::goneText(TargetGone::program)))
                << shown.toStdString();
            EXPECT_TRUE(shown.contains(kWords)) << shown.toStdString();
            if (apptest::waitForForegroundProgram(pane, QStringLiteral("less"), 0)) {
                // The pager still shows its file: its keys were not pressed (no help, no "log
                // file:" question that Return would answer by writing a file).
                EXPECT_TRUE(apptest::waitForScreenText(pane, QStringLiteral("once upon a time")));
                EXPECT_FALSE(apptest::waitForScreenText(pane, QStringLiteral("og file"), 0));
                EXPECT_FALSE(apptest::waitForScreenText(pane, QStringLiteral("SUMMARY"), 0));
                pane->process().write(QStringLiteral("q"));
                ASSERT_TRUE(apptest::waitForShellInForeground(pane));
            }
            // Nor on the shell's command line.
            EXPECT_FALSE(screenShows(pane, kWords));
            EXPECT_FALSE(QFile::exists(file));
        }
        restart();
    }
}

// A file still coming into the editor takes no words: the words spoken for it while it loads are
// typed once it is all there, or, when they come before that, shown to be copied, never put amid
// the file's own text.
TEST_F(DictationTargetTest, WordsNeverLandAmidAFileStillComingIn) {
    arrange(Target::editor);
    if (HasFatalFailure()) return;
    const QString big = anotherFile(8 * 1024 * 1024);
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString fileText = QString::fromUtf8(file.readAll());
    ASSERT_TRUE(editortest::loadFile(*editorA, big));
    ASSERT_TRUE(editorA->isLoading());
    // The key goes down while the file comes in: the words are meant for the file's document.
    manager->pushToTalkPressed();
    settleMoment({});
    clock->advance(1000);
    recogniser->holdFinals();
    manager->endRecording(RecordingEnd::keyReleased);
    settleMoment({});
    const bool stillLoading = editorA->isLoading();
    recogniser->releaseFinals();
    settleMoment({});
    clock->advance(60000);
    settleMoment({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editorA->isLoading(); }, 120000));
    testsupport::drainEvents();
    QWidget* panel = overlayPanel();
    if (stillLoading) {
        EXPECT_EQ(editorA->text(), fileText);
        ASSERT_NE(panel, nullptr) << "the words are shown";
        const QString shown = panel->findChild<QLabel*>()->text();
        EXPECT_TRUE(shown.startsWith(DictationOverlay::goneText(TargetGone::loading))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(kWords)) << shown.toStdString();
    } else {
        // The load was over before the words came: typed at the caret of the whole text.
        EXPECT_EQ(panel, nullptr);
        QString text = editorA->text();
        ASSERT_EQ(text.count(kWords), 1);
        EXPECT_EQ(text.remove(kWords), fileText);
    }
}

} // namespace
