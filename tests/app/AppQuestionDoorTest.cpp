// The questions over the running controller's window say what is true while they are up: one
// question at a time (another waits behind it, whatever it is), a question about a program that
// ended on its own goes, and the question about a file changed on disk asks about the text the
// document holds when it is answered.
#include "AppTestSupport.h"
#include "chrome/AlertSheetView.h"
#include "chrome/MessageLayer.h"
#include "chrome/Questions.h"
#include "editor/EditorView.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/PaneProcessTestAccess.h"
#include "support/Waits.h"
#include "terminalview/TerminalView.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>

using namespace apptest;

namespace {

class AppQuestionDoor : public AppTest {
protected:
    // The questions on show over the window (waiting ones are not), the front one last.
    QList<AlertSheetView*> shownQuestions() const {
        QList<AlertSheetView*> shown;
        for (AlertSheetView* sheet : app->contentView()->findChildren<AlertSheetView*>())
            if (sheet->isVisible() && !sheet->isDismissing()) shown << sheet;
        return shown;
    }
    AlertSheetView* shownQuestion() const {
        const QList<AlertSheetView*> shown = shownQuestions();
        return shown.size() == 1 ? shown.front() : nullptr;
    }
    // Chooses the answer labelled `label` and waits until its question has gone.
    void answer(AlertSheetView* sheet, const std::string& label) {
        ASSERT_NE(sheet, nullptr);
        int index = -1;
        for (int i = 0; i < sheet->answerButtons().size(); ++i)
            if (sheet->answerButtons()[i]->accessibleName() == QString::fromStdString(label)) index = i;
        ASSERT_GE(index, 0) << label;
        const QPointer<AlertSheetView> gone(sheet);
        sheet->choose(index);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !gone; }, testsupport::kPatienceMs));
        testsupport::drainEvents();
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // An editor tab on show with `file` read in, its text clean.
    EditorView* editorOn(const QString& file) {
        if (!app->editorFiles().openInNewTab(file)) return nullptr;
        EditorView* editor = app->workspace().tabs().active()->editorView;
        if (!editor || !QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs))
            return nullptr;
        settle();
        return editor;
    }
    // The window hidden and shown again, as the hot key does twice.
    // Launched, and the window's fade-in over: a question goes up over a window on show.
    void launchShown() {
        launch();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return app->window()->isVisible() && !app->windowController().isAnimating(); },
            testsupport::kPatienceMs));
    }
    // A fade under way takes no new hide or show: each waits for the one before it to end.
    void hideAndShow() {
        WindowController& wc = app->windowController();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible() && !wc.isAnimating(); },
                                    testsupport::kPatienceMs));
        wc.hideWindowAnimated();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->window()->isVisible() && !wc.isAnimating(); },
                                    testsupport::kPatienceMs));
        wc.showWindowAnimated();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible() && !wc.isAnimating(); },
                                    testsupport::kPatienceMs));
        settle();
        testsupport::drainEvents();
    }
};

} // namespace

// Whatever a question is, it does not go up over another one: it waits, hidden and without the
// keyboard, until the one in front is answered, then comes. Every question of the program's table.
TEST_F(AppQuestionDoor, EveryQuestionWaitsBehindTheOneOnShow) {
    launchShown();
    settle();
    for (const Question q : questions::all) {
        SCOPED_TRACE(questions::name(q));
        AlertSheetView::Answer cancel{Loc::cancel};
        cancel.isDefault = cancel.isCancel = true;
        QPointer<AlertSheetView> first = AlertSheetView::show(
            app->contentView(), Question::unsavedChanges, Loc::unsavedTitle, Loc::unsavedMessage, {cancel});
        ASSERT_TRUE(first);
        bool secondAnswered = false;
        AlertSheetView::Answer ok{Loc::ok, true, [&] { secondAnswered = true; }, true, true};
        QPointer<AlertSheetView> second = AlertSheetView::show(
            app->contentView(), q, QStringLiteral("second"), QStringLiteral("asked meanwhile"), {ok});
        ASSERT_TRUE(second);
        settle();
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(second->isVisible()) << "a second question went up over the first";
        EXPECT_TRUE(second->isWaiting());
        EXPECT_EQ(shownQuestions().size(), 1);

        answer(first, Loc::cancel());
        ASSERT_TRUE(QTest::qWaitFor([&] { return second && second->isVisible(); }, testsupport::kPatienceMs))
            << "the waiting question did not come once the first was answered";
        settle();
        EXPECT_EQ(shownQuestion(), second.data());
        EXPECT_FALSE(second->isWaiting());
        answer(second, Loc::ok());
        EXPECT_TRUE(secondAnswered);
    }
}

// The case the door is for: a file changed on disk while the tab's close question asks about its
// unsaved text. Shown again, the tab's "File changed on disk" waits until "Unsaved Changes" is
// answered; Cancel keeps the tab, and then the waiting question comes, about the unsaved text.
TEST_F(AppQuestionDoor, AFileChangedOnDiskWaitsBehindTheTabsCloseQuestion) {
    launchShown();
    const QString notes = path("notes.txt");
    writeFile(notes, "one\n");
    EditorView* editor = editorOn(notes);
    ASSERT_NE(editor, nullptr);
    editor->textView()->insertPlainText(QStringLiteral("mine "));
    ASSERT_TRUE(editor->isDirty());
    writeFile(notes, "theirs\n");

    app->workspace().endings().closeCurrentTab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion() != nullptr; }, testsupport::kPatienceMs));
    AlertSheetView* close = shownQuestion();
    ASSERT_EQ(close->question(), Question::unsavedChanges);

    hideAndShow();
    EXPECT_EQ(shownQuestions().size(), 1) << "a second question went up over the close question";
    EXPECT_EQ(shownQuestion(), close);
    ASSERT_NE(editor->question(), nullptr) << "the changed file was not asked about";
    EXPECT_TRUE(editor->question()->isWaiting());

    answer(close, Loc::unsavedCancel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion() == editor->question() && shownQuestion(); },
                                testsupport::kPatienceMs));
    AlertSheetView* changed = shownQuestion();
    EXPECT_EQ(changed->question(), Question::changedOnDiskShow);
    EXPECT_EQ(changed->message(), qs(Loc::editorReloadDiscards()));
    EXPECT_EQ(changed->answerButtons().value(changed->defaultAnswer())->accessibleName(),
              qs(Loc::editorKeep()));
    answer(changed, Loc::editorKeep());
    EXPECT_TRUE(editor->text().contains(QStringLiteral("mine"))) << editor->text().toStdString();
}

// A question about the running program goes once that program has ended on its own: closing a tab
// whose `sleep` ends while "End the running program?" is up leaves the tab and takes the question
// away; quitting with it ends as the quit question with nothing running ("Sure?").
TEST_F(AppQuestionDoor, TheEndQuestionGoesWhenItsProgramEnds) {
    launchShown();
    app->workspace().addTab();
    TerminalView* pane = view(1);
    ASSERT_TRUE(waitForShell(pane));
    const auto runSleep = [&] {
        pane->process().write(QStringLiteral("sleep 1000\r"));
        return waitForForegroundProgram(pane, QStringLiteral("sleep"));
    };
    const auto endSleep = [&] {
        const PaneProcessTestAccess access(pane->process());
        ::kill(-::tcgetpgrp(access.masterFd()), SIGTERM);
    };

    ASSERT_TRUE(runSleep());
    app->workspace().endings().closeCurrentTab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion() != nullptr; }, testsupport::kPatienceMs));
    EXPECT_EQ(shownQuestion()->question(), Question::endPrograms);
    EXPECT_TRUE(shownQuestion()->message().contains(QStringLiteral("sleep")));
    endSleep();
    ASSERT_TRUE(waitForShellInForeground(pane));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownQuestions().isEmpty(); }, testsupport::kPatienceMs))
        << "the question still names a program that has ended";
    settle();
    EXPECT_EQ(app->workspace().tabs().count(), 2) << "the tab was closed unasked";

    ASSERT_TRUE(runSleep());
    app->handleQuitRequest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion() != nullptr; }, testsupport::kPatienceMs));
    QPointer<AlertSheetView> naming = shownQuestion();
    EXPECT_TRUE(naming->message().contains(QStringLiteral("sleep")));
    endSleep();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !naming && shownQuestion() &&
                   !shownQuestion()->message().contains(QStringLiteral("sleep"));
        },
        testsupport::kPatienceMs))
        << "the quit question did not say what is true now";
    EXPECT_EQ(shownQuestion()->question(), Question::quit);
    answer(shownQuestion(), Loc::cancel());
}
