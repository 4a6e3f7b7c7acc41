// The editor modes' keys as the window routes them in the running program: vim's command line and
// the tab it closes, and nano's Control keys. Behind the editor lies a shell running `cat`, so that
// any key that strays to another tab is seen.
#include "AppTestSupport.h"
#include "chrome/AlertSheetView.h"
#include "chrome/FooterBarView.h"
#include "editor/EditorFind.h"
#include "editor/EditorInputModes.h"
#include "editor/EditorView.h"
#include "editor/FindReplaceBar.h"
#include "editor/RecoveryKeeper.h"
#include "editor/RecoveryStore.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "terminalview/TerminalView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

using namespace apptest;

namespace {

class AppEditorKeys : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, 5000));
        QApplication::setActiveWindow(app->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->window()));
        settle();
        // The first tab's shell runs cat: every byte that reaches it is counted.
        shell = view(0);
        ASSERT_TRUE(waitForShell(shell));
        shell->process().write(QStringLiteral("cat\r"));
        ASSERT_TRUE(waitForForegroundProgram(shell, QStringLiteral("cat")));
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // `bytes` in a file of its own, opened in a new editor tab in `mode`, with the keyboard.
    EditorView* open(const QString& name, const QByteArray& bytes, EditorInputMode mode) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_TRUE(app->editorFiles().openInNewTab(path(name)));
        settle();
        EditorView* editor = app->workspace().tabs().active()->editorView;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, 10000));
        internals(*app).footerView()->onEditorModeChange(mode);
        editor->textView()->setFocus();
        return editor;
    }

    // One key as the desktop delivers it: to the window, whose routing decides where it goes.
    static QKeyEvent keyEvent(QEvent::Type type, QChar c) {
        static const QHash<QChar, int> named = {{u'\r', Qt::Key_Return}, {u'\x1b', Qt::Key_Escape}};
        const int key = named.value(c, c.toUpper().unicode());
        return QKeyEvent(type, key, Qt::NoModifier, QString(c));
    }
    // Every key of `keys` is queued in one turn of the event loop before any of them is handled,
    // as keys typed faster than the program answers them are.
    void typeQueued(const QString& keys) {
        QWindow* window = app->window()->windowHandle();
        for (const QChar c : keys) {
            QCoreApplication::postEvent(window, new QKeyEvent(keyEvent(QEvent::KeyPress, c)));
            QCoreApplication::postEvent(window, new QKeyEvent(keyEvent(QEvent::KeyRelease, c)));
        }
        testsupport::drainEvents();
        settle();
    }
    QString modeBarText(EditorView* editor) const {
        return editor->modes().bar()->findChild<QLabel*>()->text();
    }
    int sheets() const {
        int shown = 0;
        for (AlertSheetView* sheet : app->window()->findChildren<AlertSheetView*>())
            if (!sheet->isDismissing()) ++shown;
        return shown;
    }

    QPointer<TerminalView> shell;
};

} // namespace

TEST_F(AppEditorKeys, VimCommandsRunOnReturnAndNoKeyOfThemReachesAnotherTab) {
    const quint64 shellBytes = shell->process().counters().writeBytes;

    // :q on unsaved text refuses and says so in the mode bar; nothing asks, nothing closes.
    EditorView* editor = open(QStringLiteral("q.txt"), "one\ntwo\n", EditorInputMode::vim);
    typeQueued(QStringLiteral("dd:q"));
    EXPECT_EQ(modeBarText(editor), QStringLiteral(":q")) << "the command line shows what is typed";
    typeQueued(QStringLiteral("\r"));
    EXPECT_EQ(modeBarText(editor), qs(Loc::vimNoWriteSinceChange()));
    EXPECT_EQ(app->workspace().tabs().count(), 2);
    EXPECT_EQ(sheets(), 0);
    typeQueued(QStringLiteral(":e\r"));
    EXPECT_EQ(modeBarText(editor), qs(Loc::vimNotAnEditorCommand("e")));

    // :q! closes and lets the change go: no question, the file as it was.
    typeQueued(QStringLiteral(":q!\r"));
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_EQ(sheets(), 0);
    EXPECT_EQ(read(path("q.txt")), "one\ntwo\n");

    // dd:q!⏎ in one go, as the issue's steps type it.
    open(QStringLiteral("fast.txt"), "one\ntwo\n", EditorInputMode::vim);
    typeQueued(QStringLiteral("dd:q!\r"));
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_EQ(read(path("fast.txt")), "one\ntwo\n");

    // :wq and :x write and close; the Return that ran them goes nowhere else. The vim reference: the
    // deleted last line comes back where it was.
    open(QStringLiteral("wq.txt"), "abc\ndef\n", EditorInputMode::vim);
    typeQueued(QStringLiteral("jddp:wq\r"));
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_EQ(read(path("wq.txt")), "abc\ndef\n");
    open(QStringLiteral("x.txt"), "abc\ndef\n", EditorInputMode::vim);
    typeQueued(QStringLiteral("dd:x\r"));
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_EQ(read(path("x.txt")), "def\n");
    EXPECT_EQ(shell->process().counters().writeBytes, shellBytes) << "a key of a command reached the shell";

    // Keys typed after the command go to the tab that is on show once it has run.
    open(QStringLiteral("then.txt"), "abc\n", EditorInputMode::vim);
    typeQueued(QStringLiteral(":w\r:q\rls"));
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_EQ(shell->process().counters().writeBytes, shellBytes + 2);

    // Escape leaves the command line; what was typed on it never reached the text.
    editor = open(QStringLiteral("esc.txt"), "abc\n", EditorInputMode::vim);
    typeQueued(QStringLiteral(":dd\x1b"));
    EXPECT_EQ(modeBarText(editor), qs(Loc::vimNormal()));
    EXPECT_EQ(editor->text(), "abc\n");
    EXPECT_FALSE(editor->isDirty());

    // The find field, with the keyboard, has its keys: vim does not take them from it.
    QTest::keyClick(app->window()->windowHandle(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(editor->finder().bar()->isVisible());
    typeQueued(QStringLiteral("dd:q\r"));
    EXPECT_EQ(editor->finder().bar()->findField()->text(), QStringLiteral("dd:q"));
    EXPECT_EQ(editor->text(), "abc\n");
    EXPECT_EQ(app->workspace().tabs().count(), 2);
    EXPECT_EQ(shell->process().counters().writeBytes, shellBytes + 2);
}

// vim's :q! on the only tab closes it and lets its text go, with no question, as on any other tab:
// a fresh terminal tab takes its place, and the text is not kept for a later start either.
TEST_F(AppEditorKeys, VimQuitWithoutWritingOnTheLastTabDiscardsItsText) {
    RecoveryKeeper& keeper = app->editorFiles().recovery().keeper();
    keeper.setFolder(path(QStringLiteral("recovery")));
    EditorView* editor = open(QStringLiteral("last.txt"), "one\ntwo\n", EditorInputMode::vim);
    // The shell's tab goes first: the editor is the only tab.
    app->workspace().endings().closeTab(0);
    ASSERT_EQ(sheets(), 1) << "cat runs in the shell's tab";
    for (AlertSheetView* sheet : app->window()->findChildren<AlertSheetView*>())
        for (int i = 0; i < sheet->answerButtons().size(); ++i)
            if (sheet->answerButtons()[i]->accessibleName() == qs(Loc::programRunningEnd())) sheet->choose(i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->workspace().tabs().count() == 1 && sheets() == 0; }, 5000));
    ASSERT_EQ(app->workspace().tabs().active()->editorView, editor);
    editor->textView()->setFocus();
    typeQueued(QStringLiteral("dd"));
    ASSERT_TRUE(keeper.writeNow().names.isEmpty());
    ASSERT_EQ(recovery::readAll(keeper.folder()).size(), 1u)
        << "the unsaved text is kept while its tab is open";

    const QPointer<EditorView> closing(editor);
    typeQueued(QStringLiteral(":q!\r"));
    EXPECT_EQ(sheets(), 0) << ":q! asks nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closing; }, 5000)) << "the editor stayed";
    ASSERT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_EQ(app->workspace().tabs().active()->type, TabType::terminal) << "a terminal tab takes its place";
    EXPECT_TRUE(app->window()->isVisible());
    EXPECT_EQ(read(path(QStringLiteral("last.txt"))), "one\ntwo\n") << ":q! wrote the file";
    keeper.writeNow();
    EXPECT_TRUE(recovery::readAll(keeper.folder()).empty())
        << "the discarded text is kept for the next start";
}

TEST_F(AppEditorKeys, NanoControlKeysDoWhatTheModeDefinesOrNothing) {
    // nano's Control keys, each pressed on a small file with the caret inside the first line, then
    // a "#" typed: only ^K (cut) and ^U (paste) change the text, ^S saves it, and no key acts as
    // the text view's own (^A select all would make the "#" replace everything, ^V paste, ^Z
    // undo, ^D or ^H delete, ^J or ^M break the line, ^I indent...). Control with a digit is the
    // program's tab switch and Control with the arrows, Home, End and the page keys move the caret
    // in nano too; they are left out.
    const struct {
        Qt::Key key;
        const char* expected;
    } cases[] = {
        {Qt::Key_A, "al#pha\nbeta\n"},
        {Qt::Key_B, "al#pha\nbeta\n"},
        {Qt::Key_C, "al#pha\nbeta\n"},
        {Qt::Key_D, "al#pha\nbeta\n"},
        {Qt::Key_E, "al#pha\nbeta\n"},
        {Qt::Key_F, "al#pha\nbeta\n"},
        {Qt::Key_G, "al#pha\nbeta\n"},
        {Qt::Key_H, "al#pha\nbeta\n"},
        {Qt::Key_I, "al#pha\nbeta\n"},
        {Qt::Key_J, "al#pha\nbeta\n"},
        {Qt::Key_L, "al#pha\nbeta\n"},
        {Qt::Key_M, "al#pha\nbeta\n"},
        {Qt::Key_N, "al#pha\nbeta\n"},
        {Qt::Key_O, "al#pha\nbeta\n"},
        {Qt::Key_P, "al#pha\nbeta\n"},
        {Qt::Key_Q, "al#pha\nbeta\n"},
        {Qt::Key_R, "al#pha\nbeta\n"},
        {Qt::Key_T, "al#pha\nbeta\n"},
        {Qt::Key_U, "al#pha\nbeta\n"},
        {Qt::Key_V, "al#pha\nbeta\n"},
        {Qt::Key_W, "al#pha\nbeta\n"},
        {Qt::Key_Y, "al#pha\nbeta\n"},
        {Qt::Key_Z, "al#pha\nbeta\n"},
        {Qt::Key_Space, "al#pha\nbeta\n"},
        {Qt::Key_BracketRight, "al#pha\nbeta\n"},
        {Qt::Key_Backslash, "al#pha\nbeta\n"},
        {Qt::Key_Underscore, "al#pha\nbeta\n"},
        {Qt::Key_AsciiCircum, "al#pha\nbeta\n"},
        {Qt::Key_Slash, "al#pha\nbeta\n"},
        {Qt::Key_Backspace, "al#pha\nbeta\n"},
        {Qt::Key_Delete, "al#pha\nbeta\n"},
        {Qt::Key_Return, "al#pha\nbeta\n"},
        {Qt::Key_Tab, "al#pha\nbeta\n"},
        {Qt::Key_Insert, "al#pha\nbeta\n"},
        {Qt::Key_K, "#beta\n"},
        {Qt::Key_S, "al#pha\nbeta\n"},
    };
    EditorView* editor = open(QStringLiteral("nano.txt"), "alpha\nbeta\n", EditorInputMode::nano);
    QWindow* window = app->window()->windowHandle();
    const quint64 shellBytes = shell->process().counters().writeBytes;
    for (const auto& c : cases) {
        const std::string label = QKeySequence(c.key | Qt::ControlModifier).toString().toStdString();
        editor->setContent(QStringLiteral("alpha\nbeta\n"));
        QTextCursor cursor = editor->textView()->textCursor();
        cursor.setPosition(2);
        editor->textView()->setTextCursor(cursor);
        // Unsaved, so that a key that saves is seen.
        editor->textView()->document()->setModified(true);
        QTest::keyClick(window, c.key, Qt::ControlModifier);
        EXPECT_EQ(editor->isDirty(), c.key != Qt::Key_S) << label;
        QTest::keyClick(window, Qt::Key_NumberSign, Qt::NoModifier);
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.expected)) << label;
        EXPECT_EQ(sheets(), 0) << label;
        EXPECT_EQ(app->workspace().tabs().count(), 2) << label;
    }
    // ^U pastes what ^K cut, not the clipboard; ^X closes the tab.
    editor->setContent(QStringLiteral("alpha\nbeta\n"));
    QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Down, Qt::NoModifier);
    QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "beta\nalpha\n");
    editor->textView()->document()->setModified(false);
    QTest::keyClick(window, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_EQ(shell->process().counters().writeBytes, shellBytes) << "a key reached the shell";
}
