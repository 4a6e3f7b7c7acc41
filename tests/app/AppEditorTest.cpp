// Editor tabs as the tabs need them: a file opened, modified, saved, and the question before a
// modified editor closes.
#include "AppTestSupport.h"
#include "chrome/AlertSheetView.h"
#include "chrome/EditorInputMode.h"
#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"
#include "chrome/UnsavedAlertView.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/EditorInputModes.h"
#include "editor/EditorView.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/FullDisk.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

using namespace apptest;

namespace {

class AppEditor : public AppTest {
protected:
    UnsavedAlertView* alert() const { return app->contentView()->findChild<UnsavedAlertView*>(); }
    // Clicks one of the alert's answers and waits until the alert has gone.
    void answer(const std::string& label) {
        ASSERT_NE(alert(), nullptr);
        QWidget* button = nullptr;
        for (QWidget* w : alert()->panel()->findChildren<QWidget*>())
            if (w->accessibleName() == QString::fromStdString(label)) button = w;
        ASSERT_NE(button, nullptr) << label;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }, testsupport::kPatienceMs));
        testsupport::drainEvents();
    }
    // A modified editor tab, behind a terminal tab that is on show.
    void openModifiedEditor(const QString& text) {
        app->editorFiles().newTab();
        app->workspace().tabs().active()->editorView->textView()->insertPlainText(text);
        ASSERT_TRUE(app->workspace().tabs().active()->editorDirty);
        app->workspace().switchToTab(0);
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Writes the file as another program would.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
};

} // namespace

TEST_F(AppEditor, SaveInTheQuestionClosesTheTabOnlyOnceTheFileIsWritten) {
    launch();
    openModifiedEditor(QStringLiteral("keep me"));
    const std::string save = Loc::unsavedSave();

    // The user cancels the name: nothing is written and the tab stays, still modified.
    app->workspace().endings().closeTab(1);
    answer(save);
    EXPECT_EQ(fileQuestions, 1);
    ASSERT_EQ(app->workspace().tabs().count(), 2);
    EXPECT_TRUE(tab(1).editorDirty);

    // The file cannot be written: the tab stays and a toast says why.
    fileAnswers << path("no-such-folder/draft.txt");
    app->workspace().endings().closeTab(1);
    answer(save);
    ASSERT_EQ(app->workspace().tabs().count(), 2);
    EXPECT_TRUE(tab(1).editorDirty);
    EXPECT_NE(app->toasts().toast(QStringLiteral("editorFileToast")), nullptr);

    // Written: the tab goes.
    fileAnswers << path("draft.txt");
    app->workspace().endings().closeTab(1);
    answer(save);
    EXPECT_EQ(read(path("draft.txt")), "keep me");
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    settle();
    expectTabsInStep();
}

TEST_F(AppEditor, DiscardClosesUnsavedAndCancelKeepsEverything) {
    launch();
    openModifiedEditor(QStringLiteral("scratch"));
    app->workspace().endings().closeTab(1);
    answer(Loc::unsavedCancel());
    EXPECT_EQ(app->workspace().tabs().count(), 2);
    EXPECT_TRUE(tab(1).editorDirty);
    EXPECT_EQ(tab(1).editorView->textView()->toPlainText(), "scratch");
    app->workspace().endings().closeTab(1);
    answer(Loc::unsavedDiscard());
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_EQ(fileQuestions, 0) << "nothing was saved";
}

TEST_F(AppEditor, AnEditorTabOpensSavesAndRenamesItsFile) {
    launch();
    const QString notes = path("notes.txt");
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("line one\n");
    }
    // The open command reads a file into the editor tab on show; a terminal tab asks nothing.
    fileAnswers << notes;
    app->editorFiles().openIntoActiveTab();
    EXPECT_EQ(fileQuestions, 0);
    app->editorFiles().newTab();
    app->workspace().tabs().active()->editorView->textView()->insertPlainText(QStringLiteral("replaced"));
    app->editorFiles().openIntoActiveTab();
    // The unsaved text goes only once the user lets it go.
    ASSERT_NE(alert(), nullptr) << "replaced without a question";
    EXPECT_EQ(tab(1).editorView->textView()->toPlainText(), "replaced");
    answer(Loc::unsavedDiscard());
    ASSERT_EQ(app->workspace().tabs().count(), 2);
    TabState& editor = tab(1);
    EXPECT_EQ(editor.type, TabType::editor);
    EXPECT_EQ(editor.editorView->textView()->toPlainText(), "line one\n");
    EXPECT_FALSE(editor.editorDirty) << "the file comes in clean";
    EXPECT_EQ(editor.customName, QString("notes.txt"));
    EXPECT_EQ(editor.editorURL, QUrl::fromLocalFile(notes));
    EXPECT_EQ(app->window()->focusWidget(), editor.editorView->textView());

    editor.editorView->textView()->moveCursor(QTextCursor::End);
    editor.editorView->textView()->insertPlainText(QStringLiteral("line two\n"));
    EXPECT_TRUE(tab(1).editorDirty);
    app->editorFiles().saveActive();
    EXPECT_EQ(fileQuestions, 1) << "a file of its own: no question";
    EXPECT_EQ(read(notes), "line one\nline two\n");
    EXPECT_FALSE(tab(1).editorDirty);

    fileAnswers << path("renamed.txt");
    app->editorFiles().saveActiveAs();
    EXPECT_EQ(read(path("renamed.txt")), "line one\nline two\n");
    EXPECT_EQ(tab(1).customName, QString("renamed.txt"));
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(path("renamed.txt")));

    // The footer's mode buttons set the tab's input mode, which the next save keeps.
    internals(*app).footerView()->onEditorModeChange(EditorInputMode::nano);
    EXPECT_EQ(tab(1).editorMode, EditorInputMode::nano);
    EXPECT_EQ(tab(1).editorView->modes().inputMode(), EditorInputMode::nano);

    // A name the user gave the tab stays when the file changes.
    app->workspace().renameTab(1, QStringLiteral("mine"));
    fileAnswers << path("third.txt");
    app->editorFiles().saveActiveAs();
    EXPECT_EQ(tab(1).customName, QString("mine"));

    // A binary file is refused in a warning panel; the tab stays exactly as it was.
    const QString binary = path("image.bin");
    {
        QFile file(binary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xff\xfe\x00\x81", 4);
    }
    tab(1).editorView->textView()->insertPlainText(QStringLiteral("!"));
    fileAnswers << binary;
    app->editorFiles().openIntoActiveTab();
    EXPECT_EQ(app->workspace().tabs().count(), 2);
    EXPECT_NE(app->contentView()->findChild<EditorAlertOverlay*>(), nullptr);
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(path("third.txt")));
    EXPECT_TRUE(tab(1).editorDirty);
    EXPECT_TRUE(tab(1).editorView->text().endsWith(u'!'));

    // A file dropped on the header opens in a tab of its own.
    internals(*app).headerView()->onFileDropped(QUrl::fromLocalFile(notes));
    EXPECT_EQ(app->workspace().tabs().count(), 3);
    EXPECT_EQ(app->workspace().tabs().active()->customName, QString("notes.txt"));
    EXPECT_EQ(defaults->array("sessionTabs").size(), 3) << "the new tab was saved";
    settle();
    expectTabsInStep();
}

TEST_F(AppEditor, AFullDiskKeepsTheFileAndTheUnsavedMark) {
    launch();
    FullDisk disk;
    const QString notes = disk.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("short\n");
    }
    ASSERT_TRUE(app->editorFiles().openInNewTab(notes));
    ASSERT_EQ(app->workspace().tabs().count(), 2);
    tab(1).editorView->textView()->selectAll();
    tab(1).editorView->textView()->insertPlainText(QString(5800, QLatin1Char('x')));
    ASSERT_TRUE(tab(1).editorDirty);

    disk.fill();
    app->editorFiles().saveActive();
    disk.release();
    EXPECT_EQ(read(notes), "short\n") << "the file was cut short and the save reported success";
    EXPECT_TRUE(tab(1).editorDirty);
    EXPECT_NE(app->toasts().toast(QStringLiteral("editorFileToast")), nullptr);

    app->editorFiles().saveActive();
    EXPECT_EQ(read(notes).size(), 5800);
    EXPECT_FALSE(tab(1).editorDirty);
}

// The close question's Save is a save like any other: a file another program changed meanwhile is
// not overwritten unasked, and Cancel there keeps both the file and the tab with its changes.
TEST_F(AppEditor, SaveInTheQuestionAsksFirstWhenAnotherProgramChangedTheFile) {
    launch();
    const QString notes = path("notes.txt");
    writeFile(notes, "mine\n");
    ASSERT_TRUE(app->editorFiles().openInNewTab(notes));
    EditorView* editor = tab(1).editorView;
    // The file is read off the window's thread: the other program's write must come after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs));
    editor->textView()->insertPlainText(QStringLiteral("edit "));
    ASSERT_TRUE(tab(1).editorDirty);
    writeFile(notes, "theirs, written meanwhile\n");

    app->workspace().endings().closeTab(1);
    answer(Loc::unsavedSave());
    AlertSheetView* question = editor->question();
    ASSERT_NE(question, nullptr) << "the save overwrote the other program's version unasked";
    EXPECT_EQ(question->title(), "File changed on disk");
    question->choose(0); // Cancel
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->question() == nullptr; }, testsupport::kPatienceMs));
    testsupport::drainEvents();
    EXPECT_EQ(read(notes), "theirs, written meanwhile\n");
    ASSERT_EQ(app->workspace().tabs().count(), 2);
    EXPECT_TRUE(tab(1).editorDirty);

    // Cancel kept the text over that version: the tab shown again does not ask about it a second
    // time, and the next save still does.
    app->workspace().switchToTab(0);
    testsupport::drainEvents();
    app->workspace().switchToTab(1);
    testsupport::drainEvents();
    EXPECT_EQ(editor->question(), nullptr) << "the version kept by Cancel was asked about again";
    app->editorFiles().saveActive();
    ASSERT_NE(editor->question(), nullptr);
    EXPECT_EQ(editor->question()->question(), Question::changedOnDiskSave);
}

TEST_F(AppEditor, VimsWqClosesItsOwnTabEvenWhenTheSaveWaitedWhileAnotherTabWasShown) {
    launch();
    const QString notes = path("notes.txt");
    writeFile(notes, "mine\n");
    ASSERT_TRUE(app->editorFiles().openInNewTab(notes));
    const QPointer<EditorView> editor = tab(1).editorView;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs));
    internals(*app).footerView()->onEditorModeChange(EditorInputMode::vim);
    editor->textView()->insertPlainText(QStringLiteral("edit "));
    ASSERT_TRUE(tab(1).editorDirty);
    // Another program writes the file while the terminal tab is on show: coming back to the editor's
    // tab says so, and the user keeps the own text.
    app->workspace().switchToTab(0);
    testsupport::drainEvents();
    writeFile(notes, "theirs, written meanwhile\n");
    app->workspace().switchToTab(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->question() != nullptr; }, testsupport::kPatienceMs))
        << "the tab shown again did not notice the change";
    ASSERT_EQ(editor->question()->answerButtons().size(), 2);
    editor->question()->choose(0); // Keep
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->question() == nullptr; }, testsupport::kPatienceMs));
    testsupport::drainEvents();
    // So the save stops at the overwrite question.
    // vim's keys as the window hands them to the editor's modes.
    for (const auto& [key, text] : std::initializer_list<std::pair<int, QString>>{
             {Qt::Key_Colon, ":"}, {Qt::Key_W, "w"}, {Qt::Key_Q, "q"}, {Qt::Key_Return, "\r"}}) {
        const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        editor->modes().handleModeKey(&event);
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !editor || editor->question() != nullptr; }, testsupport::kPatienceMs))
        << read(notes).toStdString() << app->workspace().tabs().count();
    ASSERT_TRUE(editor) << "saved over the other program's version unasked: " << read(notes).toStdString();
    AlertSheetView* question = editor->question();

    // The user looks at the terminal tab, then the overwrite goes ahead.
    app->workspace().switchToTab(0);
    testsupport::drainEvents();
    ASSERT_EQ(question->title(), qs(Loc::editorChangedOnDiskTitle()));
    ASSERT_EQ(question->answerButtons().size(), 3);
    question->choose(2); // Overwrite
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, testsupport::kPatienceMs))
        << ":wq left its tab open";
    testsupport::drainEvents();
    EXPECT_EQ(read(notes), "edit mine\n");
    ASSERT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_EQ(tab(0).editorView, nullptr) << "the terminal tab on show stays";
}
