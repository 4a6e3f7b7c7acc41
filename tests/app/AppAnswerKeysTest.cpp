// Keys typed right after a question is answered: they wait until the answer's work is done, then
// go to what is in front if it is still what the user answered over, and never to a document that
// is being saved or closed, nor to the tab that comes forward in place of a closed one. Every
// question the program asks is tried, from the list of questions in the code: each answer is given
// with BackSpace and Z queued in the same turn of the event loop, as a fast typist's next keys.
#include "AppTestSupport.h"
#include "app/MainMenu.h"
#include "chrome/AlertSheetView.h"
#include "chrome/AnswerKeys.h"
#include "chrome/KeyStops.h"
#include "chrome/MessageLayer.h"
#include "chrome/Questions.h"
#include "chrome/WrappedText.h"
#include "editor/EditorView.h"
#include "editor/RecoveryStore.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/Waits.h"
#include "terminalview/TerminalView.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWindow>
#include <map>

using namespace apptest;

namespace {

// One answer of a question, and what must hold once its work is done and the keys went.
struct Answer {
    // The accessible name of the answer's button, as answerAndType and the key test look it up.
    QString label;
    // Runs after the answer and the queued keys are handled, and reads the fixture's members that
    // the scenario's open step set.
    std::function<void()> expect;
};

// How to ask a question with something behind it that keys would change.
struct Scenario {
    // Brings up the question, leaving front, editor, path or tabsBefore set for the answers'
    // checks.
    std::function<void()> open;
    QList<Answer> answers;
};

// One fixture object runs every scenario in turn: start restarts the app, so state kept in members
// has to be cleared between scenarios.
class AppAnswerKeys : public AppTest {
protected:
    void start() {
        // The first call uses the app the fixture already set up; later ones tear it down and set
        // it up again, without the defaults.json an earlier run left.
        if (starts++ > 0) {
            TearDown();
            QFile::remove(dir.filePath(QStringLiteral("defaults.json")));
            SetUp();
        }
        // Each start gets its own recovery folder, recovery-1, recovery-2 and so on, so text kept
        // in an earlier start is not offered again.
        app->editorFiles().recovery().keeper().setFolder(
            dir.filePath(QStringLiteral("recovery-%1").arg(starts)));
        // Quitting is replaced with a call that does nothing, so a quit path leaves the test
        // process running.
        internals(*app).termination().quitApplication = [](int) {};
        launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
        QApplication::setActiveWindow(app->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->window()));
        // The first tab runs `cat`: every byte a stray key sends it is counted.
        ASSERT_TRUE(waitForShell(view(0)));
        // Once cat is the foreground program, later bytes written to this tab's process are
        // counted by written().
        view(0)->process().write(QStringLiteral("cat\r"));
        ASSERT_TRUE(waitForForegroundProgram(view(0), QStringLiteral("cat")));
        // Tab 0 is the tab behind every scenario; expectNothingBehind compares its count with
        // behindBytes, which is taken just before answering.
        behindTab = view(0);
        settle();
    }

    // Another tab running `cat`, in front with the keyboard.
    TerminalView* catInFront() {
        app->workspace().addTab();
        settle();
        TerminalView* pane = app->workspace().tabs().activePane();
        EXPECT_TRUE(waitForShell(pane));
        pane->process().write(QStringLiteral("cat\r"));
        EXPECT_TRUE(waitForForegroundProgram(pane, QStringLiteral("cat")));
        pane->setFocus();
        front = pane;
        // Taken after cat started, so the bytes that started it are not counted; the test takes it
        // again before answering.
        frontBytes = written(pane);
        return pane;
    }

    // An editor tab in front with `path` loaded (none: untitled) and `typed` added at its end.
    EditorView* editorInFront(const std::optional<QString>& path, const QString& typed) {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; a failed open goes on with whatever tab is active.
        if (path)
            EXPECT_TRUE(app->editorFiles().openInNewTab(*path));
        else
            app->editorFiles().newTab();
        settle();
        EditorView* e = app->workspace().tabs().active()->editorView;
        // Waiting for the load puts the typed text after the file's text, e.g. "alpha\n" then
        // "beta\ngamma".
        EXPECT_TRUE(QTest::qWaitFor([&] { return !e->isLoading(); }, testsupport::kPatienceMs));
        e->textView()->moveCursor(QTextCursor::End);
        e->textView()->insertPlainText(typed);
        e->textView()->setFocus();
        editor = e;
        return e;
    }

    // Truncate lets a second call with the same name replace the file's contents, which is how the
    // changed-on-disk scenarios change a file behind the editor.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        // A missing file reads as "(missing)", so it cannot equal any expected contents, not even
        // an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // A null pane, such as a QPointer whose tab closed, counts as 0 bytes.
    static quint64 written(TerminalView* pane) { return pane ? pane->process().counters().writeBytes : 0; }

    AlertSheetView* question() const {
        // A sheet that is fading out is still a child of the window; skipping it lets question()
        // tell that the answer was taken before the fade ends.
        for (AlertSheetView* sheet : app->window()->findChildren<AlertSheetView*>())
            if (!sheet->isDismissing() && sheet->isVisible()) return sheet;
        return nullptr;
    }

    // The events are posted, not sent: they wait in the queue and are delivered only when the
    // event loop next runs, after the answer already queued.
    void post(Qt::Key key, const QString& text = {}) {
        QWindow* window = app->window()->windowHandle();
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }

    // Answers with `label` and queues BackSpace and Z behind it in the same turn of the loop.
    void answerAndType(AlertSheetView* sheet, const QString& label) {
        // Looks the answer up by accessible name; if two share a label, the last one wins.
        int index = -1;
        for (int i = 0; i < sheet->answerButtons().size(); ++i)
            if (sheet->answerButtons()[i]->accessibleName() == label) index = i;
        ASSERT_GE(index, 0) << "no answer " << label.toStdString();
        // The default answer is given by a posted Return, so the queue holds Return, BackSpace and
        // Z in that order; the other answers are chosen directly before the two keys are posted.
        if (index == sheet->defaultAnswer())
            post(Qt::Key_Return);
        else
            sheet->choose(index);
        post(Qt::Key_Backspace);
        post(Qt::Key_Z, QStringLiteral("Z"));
        // The answer, its fade and its work; then the held keys go (or not).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return question() != sheet && !MessageLayer::of(app->window())->answerKeys().isHolding(); },
            testsupport::kPatienceMs));
        // Gives the released keys, and the events they cause, further turns of the loop before the
        // checks read text and byte counts.
        settle();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Checks for the answers.
    void expectKeysInEditor(bool reached) const {
        ASSERT_TRUE(editor);
        // BackSpace then Z turn the last character into Z, e.g. "gamma" into "gammZ", so reaching
        // the editor leaves its text ending in Z.
        EXPECT_EQ(editor->text().endsWith(u'Z'), reached) << editor->text().toStdString();
    }
    void expectKeysInFront(bool reached) const {
        ASSERT_TRUE(front);
        // Two bytes, one for BackSpace and one for Z, when both keys reached the pane; none when
        // neither did.
        EXPECT_EQ(written(front) - frontBytes, reached ? 2u : 0u) << "bytes the pane in front got";
    }
    void expectNothingBehind() const {
        EXPECT_EQ(written(behindTab), behindBytes) << "a key reached the tab behind";
    }

    std::map<Question, Scenario> scenarios();
    int tabsNow() const { return app->workspace().tabs().count(); }

    int starts = 0;
    // QPointers go null when their view is destroyed, which lets the checks tell a closed tab from
    // an open one.
    QPointer<TerminalView> behindTab;
    quint64 behindBytes = 0;
    QPointer<TerminalView> front;
    quint64 frontBytes = 0;
    QPointer<EditorView> editor;
    // Set by a scenario's open step and read by its answers' checks.
    QString path;
    int tabsBefore = 0;
};

} // namespace

// Every question of the program, asked with something behind it, and the answers a test may give.
std::map<Question, Scenario> AppAnswerKeys::scenarios() {
    // Turns a Loc text function into the QString that the answer buttons carry as accessible
    // names.
    const auto label = [](std::string (*text)()) { return qs(text()); };
    std::map<Question, Scenario> scenarios;

    // Every lambda reaches the fixture only through `this`, so the scenarios stay usable after
    // this function returns and across restarts.
    scenarios[Question::unsavedChanges] = {[&] {
                                               path = file("notes.txt", "alpha\n");
                                               editorInFront(path, QStringLiteral("beta\ngamma"));
                                               tabsBefore = tabsNow();
                                               // Closing the modified editor tab asks about its
                                               // unsaved changes.
                                               app->workspace().endings().closeCurrentTab();
                                           },
                                           {{label(Loc::unsavedSave),
                                             [&] {
                                                 EXPECT_EQ(read(path), "alpha\nbeta\ngamma")
                                                     << "the file holds what the user saw";
                                                 EXPECT_EQ(tabsNow(), tabsBefore - 1);
                                                 EXPECT_FALSE(editor) << "the tab closed";
                                                 expectNothingBehind();
                                             }},
                                            {label(Loc::unsavedDiscard),
                                             [&] {
                                                 EXPECT_EQ(read(path), "alpha\n");
                                                 EXPECT_EQ(tabsNow(), tabsBefore - 1);
                                                 expectNothingBehind();
                                             }},
                                            {label(Loc::unsavedCancel), [&] {
                                                 EXPECT_EQ(read(path), "alpha\n");
                                                 EXPECT_EQ(tabsNow(), tabsBefore);
                                                 expectKeysInEditor(true);
                                                 // "beta\ngamma" lost its last 'a' to BackSpace
                                                 // before Z came, hence "gamm".
                                                 EXPECT_TRUE(editor->text().startsWith("alpha\nbeta\ngamm"));
                                                 expectNothingBehind();
                                             }}}};

    scenarios[Question::unsavedReplace] = {
        [&] {
            path = file("notes.txt", "alpha\n");
            editorInFront(path, QStringLiteral("beta"));
            // other.txt goes into fileAnswers before openIntoActiveTab; replacing the modified
            // notes.txt asks unsavedReplace, and the checks find other.txt's text in the editor.
            fileAnswers << file("other.txt", "other\n");
            app->editorFiles().openIntoActiveTab();
        },
        {{label(Loc::unsavedSave),
          [&] {
              EXPECT_EQ(read(path), "alpha\nbeta") << "the file holds what the user saw";
              ASSERT_TRUE(editor);
              // Z is removed before the comparison, so the check holds the loaded text wherever
              // the keys landed in it.
              EXPECT_EQ(QString(editor->text()).remove(u'Z'), "other\n") << editor->text().toStdString();
              EXPECT_TRUE(editor->text().contains(u'Z')) << "the file in front takes them";
              expectNothingBehind();
          }},
         {label(Loc::unsavedDiscard),
          [&] {
              EXPECT_EQ(read(path), "alpha\n");
              ASSERT_TRUE(editor);
              EXPECT_EQ(QString(editor->text()).remove(u'Z'), "other\n") << editor->text().toStdString();
              expectNothingBehind();
          }},
         {label(Loc::unsavedCancel), [&] {
              EXPECT_EQ(read(path), "alpha\n");
              expectKeysInEditor(true);
              // "beta" lost its 'a' to BackSpace, hence "bet".
              EXPECT_TRUE(editor->text().startsWith("alpha\nbet")) << editor->text().toStdString();
              expectNothingBehind();
          }}}};

    scenarios[Question::endPrograms] = {[&] {
                                            catInFront();
                                            tabsBefore = tabsNow();
                                            app->workspace().endings().closeCurrentTab();
                                        },
                                        {{label(Loc::programRunningEnd),
                                          [&] {
                                              EXPECT_EQ(tabsNow(), tabsBefore - 1);
                                              expectNothingBehind();
                                          }},
                                         {label(Loc::cancel), [&] {
                                              EXPECT_EQ(tabsNow(), tabsBefore);
                                              expectKeysInFront(true);
                                              expectNothingBehind();
                                          }}}};

    scenarios[Question::quit] = {[&] {
                                     path = file("draft.txt", "one\n");
                                     editorInFront(path, QStringLiteral("two"));
                                     app->handleQuitRequest();
                                 },
                                 // Quit ends the program: its keys have nowhere to go.
                                 {{label(Loc::cancel), [&] {
                                       expectKeysInEditor(true);
                                       EXPECT_EQ(read(path), "one\n");
                                       expectNothingBehind();
                                   }}}};

    scenarios[Question::changedOnDiskSave] = {
        [&] {
            path = file("shared.txt", "one\n");
            editorInFront(path, QStringLiteral("mine"));
            // Rewriting shared.txt after it was loaded makes the disk differ from the editor's
            // copy, so saveActive asks before overwriting.
            file("shared.txt", "one\ntheirs\n");
            app->editorFiles().saveActive();
        },
        {{label(Loc::editorOverwrite),
          [&] {
              // The file holds the loaded "one\n" and the typed "mine" but no Z, so the write came
              // before the keys were handled.
              EXPECT_EQ(read(path), "one\nmine") << "written without the keys typed after";
              expectKeysInEditor(true);
              expectNothingBehind();
          }},
         {label(Loc::editorReload),
          [&] {
              EXPECT_EQ(read(path), "one\ntheirs\n");
              ASSERT_TRUE(editor);
              EXPECT_TRUE(editor->text().contains("theirs")) << editor->text().toStdString();
              EXPECT_TRUE(editor->text().contains(u'Z')) << "the reloaded text in front takes them";
              expectNothingBehind();
          }},
         {label(Loc::cancel), [&] {
              EXPECT_EQ(read(path), "one\ntheirs\n");
              expectKeysInEditor(true);
              expectNothingBehind();
          }}}};

    scenarios[Question::encodingCannotHold] = {[&] {
                                                   // The lone 0xE9 byte is not valid UTF-8, and the
                                                   // typed U+2713 cannot be written in the encoding the
                                                   // file loads in; saving as UTF-8 turns both into
                                                   // UTF-8 bytes.
                                                   path = file("latin.txt", "caf\xe9\n");
                                                   editorInFront(path, QStringLiteral("\u2713!"));
                                                   app->editorFiles().saveActive();
                                               },
                                               {{label(Loc::editorSaveAsUtf8),
                                                 [&] {
                                                     EXPECT_EQ(read(path), "caf\xc3\xa9\n\xe2\x9c\x93!")
                                                         << "written without the keys typed after";
                                                     expectKeysInEditor(true);
                                                     expectNothingBehind();
                                                 }},
                                                {label(Loc::cancel), [&] {
                                                     EXPECT_EQ(read(path), "caf\xe9\n");
                                                     expectKeysInEditor(true);
                                                     expectNothingBehind();
                                                 }}}};

    scenarios[Question::readOnlySave] = {
        [&] {
            path = file("locked.txt", "one\n");
            // Read permission only, for owner, group and others, so saveActive asks whether to
            // save anyway.
            QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ReadOther);
            editorInFront(path, QStringLiteral("two"));
            app->editorFiles().saveActive();
        },
        {{label(Loc::editorSaveAnyway),
          [&] {
              EXPECT_EQ(read(path), "one\ntwo") << "written without the keys typed after";
              expectKeysInEditor(true);
              expectNothingBehind();
          }},
         {label(Loc::cancel), [&] {
              EXPECT_EQ(read(path), "one\n");
              expectKeysInEditor(true);
              expectNothingBehind();
          }}}};

    scenarios[Question::changedOnDiskShow] = {[&] {
                                                  path = file("watched.txt", "before\n");
                                                  // Nothing is typed, so the editor has no changes of
                                                  // its own.
                                                  editorInFront(path, QString());
                                                  // The file changes while another tab is in front;
                                                  // switching back to the editor then asks about the
                                                  // change.
                                                  const int editorTab = app->workspace().tabs().activeTab();
                                                  app->workspace().switchToTab(0);
                                                  settle();
                                                  file("watched.txt", "after\n");
                                                  app->workspace().switchToTab(editorTab);
                                                  settle();
                                              },
                                              {{label(Loc::editorReload),
                                                [&] {
                                                    ASSERT_TRUE(editor);
                                                    EXPECT_TRUE(editor->text().contains("after"))
                                                        << editor->text().toStdString();
                                                    EXPECT_TRUE(editor->text().contains(u'Z'));
                                                    EXPECT_EQ(read(path), "after\n");
                                                    expectNothingBehind();
                                                }},
                                               {label(Loc::editorKeep), [&] {
                                                    expectKeysInEditor(true);
                                                    EXPECT_EQ(read(path), "after\n");
                                                    expectNothingBehind();
                                                }}}};

    scenarios[Question::recoveredText] = {
        [&] {
            catInFront();
            tabsBefore = tabsNow();
            // Writes one kept entry into this start's recovery folder, so offerRecoveredText has
            // something to offer while the cat pane is in front.
            ASSERT_TRUE(recovery::write(app->editorFiles().recovery().keeper().folder(),
                                        {QStringLiteral("earlier"), std::nullopt, QStringLiteral("Untitled"),
                                         QStringLiteral("kept text")}));
            app->editorFiles().recovery().offerRecoveredText();
        },
        {{label(Loc::recoveryOpen),
          [&] {
              EXPECT_EQ(tabsNow(), tabsBefore + 1);
              EXPECT_EQ(app->workspace().tabs().active()->editorView->text(), "kept text")
                  << "the tab that came forward is not the one they were typed for";
              // The keys were typed for the cat pane, and the editor tab that came forward must
              // not take them either, since its text equals "kept text" exactly.
              expectKeysInFront(false);
              expectNothingBehind();
          }},
         {label(Loc::later),
          [&] {
              expectKeysInFront(true);
              expectNothingBehind();
          }},
         {label(Loc::unsavedDiscard), [&] {
              // Discard empties the recovery folder.
              EXPECT_TRUE(recovery::readAll(app->editorFiles().recovery().keeper().folder()).empty());
              expectKeysInFront(true);
              expectNothingBehind();
          }}}};

    // Questions whose answers change no document: the keys after them reach the pane in front.
    const auto answersNothing = [&](Question q, QList<QString> labels) {
        Scenario s;
        // q and labels are copied, because the parameters of answersNothing end when it returns,
        // while `this` is reached by reference.
        s.open = [&, q, labels] {
            catInFront();
            QList<AlertSheetView::Answer> answers;
            for (const QString& l : labels) answers << AlertSheetView::Answer{.label = l};
            // The first answer is both default and cancel, so Return and Escape each give it.
            answers.front().isDefault = answers.front().isCancel = true;
            // The about panel is asked for through a MainMenu pointed at the content view; the
            // other questions are shown directly through AlertSheetView::show with the given
            // answers.
            if (q == Question::about) {
                MainMenu menu(&app->actions());
                menu.setAlertHost(app->contentView());
                menu.orderFrontStandardAboutPanel();
            } else {
                AlertSheetView::show(app->contentView(), q, QStringLiteral("t"), QStringLiteral("m"),
                                     answers);
            }
        };
        // Every label gets the same check: the keys reach the cat pane and nothing reaches tab 0.
        for (const QString& l : labels)
            s.answers << Answer{l, [&] {
                                    expectKeysInFront(true);
                                    expectNothingBehind();
                                }};
        scenarios[q] = s;
    };
    answersNothing(Question::about, {label(Loc::ok)});
    answersNothing(Question::dictationTip, {label(Loc::ok)});
    answersNothing(Question::recoveryLost, {label(Loc::ok)});
    // Its other answer opens the desktop's sound settings, which a test does not start.
    answersNothing(Question::dictationPermission, {label(Loc::cancel)});
    return scenarios;
}

TEST_F(AppAnswerKeys, KeysAfterEveryAnswerWaitForItsWorkAndReachOnlyWhatIsInFront) {
    // Built once; the lambdas reach the fixture through `this`, so they serve every restart.
    std::map<Question, Scenario> scenarios = this->scenarios();
    // The loop runs over every question in the program's list, so a question added without a
    // scenario stops the test at the assertion below.
    for (const Question q : questions::all) {
        SCOPED_TRACE(questions::name(q));
        ASSERT_TRUE(scenarios.count(q))
            << "a question without a scenario: what do the keys after its answers do?";
        const Scenario& s = scenarios[q];
        for (const Answer& answer : s.answers) {
            SCOPED_TRACE(answer.label.toStdString());
            // Each answer gets a freshly started app, so no answer sees what an earlier one left.
            start();
            s.open();
            ASSERT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }, testsupport::kPatienceMs))
                << "it did not ask";
            settle();
            AlertSheetView* sheet = question();
            ASSERT_EQ(sheet->question(), q);
            // Taken right before answering, so bytes written while the question was set up are not
            // counted.
            behindBytes = written(behindTab);
            if (front) frontBytes = written(front);
            answerAndType(sheet, answer.label);
            answer.expect();
            // Cleared so that a next scenario which sets no front pane or editor does not check
            // the ones left from this one.
            front = nullptr;
            editor = nullptr;
        }
    }
}

// A screen reader hears every question as it comes, as the desktop's own dialogs are heard: the
// question is a dialog, an alert when it warns, named by its title and described by its message as
// the card shows them, and the focus is on its default answer, a button the reader is inside the
// question at. Return still gives that answer. Every question of the program's table.
TEST_F(AppAnswerKeys, EveryQuestionIsHeardAsADialogWithTheFocusOnItsDefaultAnswer) {
    std::map<Question, Scenario> scenarios = this->scenarios();
    for (const Question q : questions::all) {
        SCOPED_TRACE(questions::name(q));
        ASSERT_TRUE(scenarios.count(q)) << "a question without a scenario";
        start();
        scenarios[q].open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }, testsupport::kPatienceMs))
            << "it did not ask";
        settle();
        AlertSheetView* sheet = question();
        ASSERT_EQ(sheet->question(), q);

        // The interface a screen reader reads for the sheet.
        QAccessibleInterface* said = QAccessible::queryAccessibleInterface(sheet);
        ASSERT_NE(said, nullptr);
        // A sheet with the warning icon is an alert; any other is a plain dialog.
        EXPECT_EQ(said->role(), sheet->icon() == AlertSheetView::Icon::warning ? QAccessible::AlertMessage
                                                                               : QAccessible::Dialog);
        EXPECT_FALSE(said->text(QAccessible::Name).isEmpty());
        EXPECT_EQ(said->text(QAccessible::Name), sheet->titleText()->text());
        EXPECT_EQ(said->text(QAccessible::Description), sheet->messageText()->text());

        // The index of the default answer in answerButtons; -1 means there is none.
        const int answer = sheet->defaultAnswer();
        ASSERT_GE(answer, 0) << "a question without a default answer";
        QWidget* button = sheet->answerButtons()[answer];
        EXPECT_EQ(QApplication::focusWidget(), button) << "the focus is not on the default answer";
        // The reader finds the focus through the sheet's own interface, so the focused button has
        // to be reachable from it.
        QAccessibleInterface* focus = said->focusChild();
        ASSERT_NE(focus, nullptr) << "the reader finds no focus inside the question";
        EXPECT_EQ(focus->object(), button);
        EXPECT_EQ(focus->role(), QAccessible::Button);
        EXPECT_TRUE(focus->state().focusable);
        EXPECT_TRUE(focus->state().focused);
        EXPECT_EQ(focus->text(QAccessible::Name), button->accessibleName());
        // The reader goes up from the focus to the question.
        QAccessibleInterface* up = focus->parent();
        while (up && up->object() != sheet) up = up->parent();
        EXPECT_NE(up, nullptr) << "the focused answer does not lie inside the question";

        // keyClick delivers the key at once, unlike the posted keys of answerAndType, so
        // chosenAnswer can be read right after it.
        QTest::keyClick(app->window()->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(sheet->chosenAnswer(), answer) << "Return did not give the default answer";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return question() != sheet && !MessageLayer::of(app->window())->answerKeys().isHolding(); },
            testsupport::kPatienceMs));
        settle();
        front = nullptr;
        editor = nullptr;
    }
}

// Every answer of every question is reached with the keys alone, as on the desktop's own dialogs:
// the question comes with the focus shown on its default answer; Tab and Shift+Tab move it from
// there, from answer to answer, round the row, and so do the arrows; Space and Return press the
// answer that has it; Escape stays Cancel wherever the focus is. Keys go in through the window, as
// the desktop sends them.
TEST_F(AppAnswerKeys, EveryAnswerOfEveryQuestionIsReachedAndPressedByKeys) {
    std::map<Question, Scenario> scenarios = this->scenarios();
    QWindow* window = nullptr;
    // Events are processed after each key, so focus moves are done before focused() looks at the
    // rings.
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(window, k, mods);
        QCoreApplication::processEvents();
    };
    const auto ask = [&](Question q) -> AlertSheetView* {
        start();
        window = app->window()->windowHandle();
        scenarios[q].open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }, testsupport::kPatienceMs))
            << "it did not ask";
        settle();
        AlertSheetView* sheet = question();
        EXPECT_TRUE(sheet && sheet->question() == q);
        return sheet;
    };
    // The answer that has the focus and shows it; -1 for none. Only one answer shows a focus.
    const auto focused = [](AlertSheetView* sheet) {
        // Stays -1 when no button shows a ring; a second ring, or a ring on a button without
        // focus, fails the test.
        int shown = -1;
        for (int i = 0; i < sheet->answerButtons().size(); ++i) {
            QWidget* button = sheet->answerButtons()[i];
            if (!keystops::showsRing(button)) continue;
            EXPECT_EQ(shown, -1) << "two answers show the focus";
            EXPECT_TRUE(button->hasFocus()) << "the answer drawn focused has no focus";
            shown = i;
        }
        return shown;
    };
    // The sheet must have recorded `index`, then leave with nothing held, before the next key or
    // scenario.
    const auto chosen = [&](AlertSheetView* sheet, int index) {
        EXPECT_EQ(sheet->chosenAnswer(), index);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return question() != sheet && !MessageLayer::of(app->window())->answerKeys().isHolding(); },
            testsupport::kPatienceMs));
        settle();
    };

    for (const Question q : questions::all) {
        SCOPED_TRACE(questions::name(q));
        ASSERT_TRUE(scenarios.count(q))
            << "a question without a scenario: which of its answers may a test give?";
        const Scenario& s = scenarios[q];

        // Each answer a test may give: Tab to it, showing the focus at every step, then press it
        // with Space, or with Return where it is not the default.
        for (const Answer& answer : s.answers) {
            SCOPED_TRACE(answer.label.toStdString());
            AlertSheetView* sheet = ask(q);
            ASSERT_TRUE(sheet);
            const QList<QWidget*> buttons = sheet->answerButtons();
            int target = -1;
            for (int i = 0; i < buttons.size(); ++i)
                if (buttons[i]->accessibleName() == answer.label) target = i;
            ASSERT_GE(target, 0);
            const int count = static_cast<int>(buttons.size());
            // Each answer is pressed after the keys went round to it, the default one after a
            // whole round: Space and Return alike.
            int at = sheet->defaultAnswer();
            EXPECT_EQ(focused(sheet), at) << "the question did not come with the focus on its default";
            do {
                key(Qt::Key_Tab);
                // With 3 answers and the default at 0, target 0 is reached by Tab to 1, 2, then 0,
                // a whole round; target 2 by 1, then 2.
                at = at < 0 ? 0 : (at + 1) % count;
                EXPECT_EQ(focused(sheet), at) << "after a Tab";
            } while (at != target);
            EXPECT_EQ(sheet->chosenAnswer(), -1) << "moving the focus answers nothing";
            // Even indexes are pressed with Return and odd ones with Space, so both keys are tried
            // across the answers.
            key(target % 2 == 0 ? Qt::Key_Return : Qt::Key_Space);
            ASSERT_NO_FATAL_FAILURE(chosen(sheet, target));
        }

        // Round the row both ways from the default, by Tab and by the arrows; other keys press
        // nothing; Escape is Cancel wherever the focus is.
        AlertSheetView* sheet = ask(q);
        ASSERT_TRUE(sheet);
        const int count = static_cast<int>(sheet->answerButtons().size());
        // Moves round the row: from -1 Tab goes to 0 and Shift+Tab to count - 1; otherwise, with 3
        // answers, from 0 by -1 gives (0 - 1 + 3) % 3 = 2.
        const auto step = [count](int from, int by) {
            return from < 0 ? (by > 0 ? 0 : count - 1) : (from + by + count) % count;
        };
        int at = sheet->defaultAnswer();
        // A letter must neither answer nor move the focus.
        key(Qt::Key_A);
        EXPECT_EQ(sheet->chosenAnswer(), -1) << "a letter pressed an answer";
        EXPECT_EQ(focused(sheet), at);
        key(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focused(sheet), at = step(at, -1)) << "Shift+Tab goes back from the default answer";
        key(Qt::Key_Tab);
        EXPECT_EQ(focused(sheet), at = step(at, 1)) << "Tab goes on";
        // Shift+Tab can also arrive as Backtab with Shift, and it must go back as well.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(sheet), at = step(at, -1)) << "Shift+Tab goes round";
        // count presses of Right make a whole round and end at the answer where they began.
        for (int i = 0; i < count; ++i) {
            key(Qt::Key_Right);
            EXPECT_EQ(focused(sheet), at = step(at, 1)) << "Right goes round";
        }
        key(Qt::Key_Left);
        EXPECT_EQ(focused(sheet), at = step(at, -1)) << "Left goes round";
        if (count > 1) {
            key(Qt::Key_Left);
            EXPECT_EQ(focused(sheet), at = step(at, -1));
        }
        EXPECT_EQ(sheet->chosenAnswer(), -1);
        key(Qt::Key_Escape);
        // Escape gives the cancel answer where there is one; a question without one has to stay
        // up, unanswered.
        if (sheet->cancelAnswer() >= 0) {
            ASSERT_NO_FATAL_FAILURE(chosen(sheet, sheet->cancelAnswer()));
        } else {
            EXPECT_EQ(sheet->chosenAnswer(), -1);
            EXPECT_EQ(question(), sheet) << "Escape took a question without a cancel away";
        }
        front = nullptr;
        editor = nullptr;
    }
}
