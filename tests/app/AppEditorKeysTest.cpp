// The editor modes' keys as the window routes them in the running program: vim's command line and
// the tab it closes. Behind the editor lies a shell running `cat`, so that any key that strays to
// another tab is seen.
#include "AppEditorKeysFixture.h"
#include "editor/EditorFind.h"
#include "editor/FindReplaceBar.h"
#include "editor/RecoveryKeeper.h"
#include "editor/RecoveryStore.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/Waits.h"

#include <QLineEdit>

using namespace apptest;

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

    // dd:q!⏎ in one go, as the steps type it.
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->workspace().tabs().count() == 1 && sheets() == 0; },
                                testsupport::kPatienceMs));
    ASSERT_EQ(app->workspace().tabs().active()->editorView, editor);
    editor->textView()->setFocus();
    typeQueued(QStringLiteral("dd"));
    ASSERT_TRUE(keeper.writeNow().names.isEmpty());
    ASSERT_EQ(recovery::readAll(keeper.folder()).size(), 1u)
        << "the unsaved text is kept while its tab is open";

    const QPointer<EditorView> closing(editor);
    typeQueued(QStringLiteral(":q!\r"));
    EXPECT_EQ(sheets(), 0) << ":q! asks nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closing; }, testsupport::kPatienceMs)) << "the editor stayed";
    ASSERT_EQ(app->workspace().tabs().count(), 1);
    EXPECT_EQ(app->workspace().tabs().active()->type, TabType::terminal) << "a terminal tab takes its place";
    EXPECT_TRUE(app->window()->isVisible());
    EXPECT_EQ(read(path(QStringLiteral("last.txt"))), "one\ntwo\n") << ":q! wrote the file";
    keeper.writeNow();
    EXPECT_TRUE(recovery::readAll(keeper.folder()).empty())
        << "the discarded text is kept for the next start";
}
