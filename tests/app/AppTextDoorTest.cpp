// Text the user typed stays where it was written. Every way that puts another text in place of an
// editor tab's (the door's own table, replacing::kPaths) asks first or drops its text: a tab with
// unsaved text is never replaced unasked. Opening a file into such a tab asks the question of
// closing it (Save, Discard, Cancel the default), and its recovery record stays until the answer.
// Keys typed while a restored large file loads are kept and typed once its text is whole. A record
// whose text its file already holds (a kill right after the save) is not offered again.
#include "AppTestSupport.h"
#include "app/session/SessionRestore.h"
#include "chrome/AlertSheetView.h"
#include "chrome/HeaderBarView.h"
#include "chrome/Questions.h"
#include "editor/EditorCommands.h"
#include "editor/EditorView.h"
#include "editor/RecoveryKeeper.h"
#include "editor/RecoveryStore.h"
#include "editor/ReplaceDoor.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/LateResult.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>
#include <map>

using namespace apptest;

namespace {

class AppTextDoor : public AppTest {
protected:
    QString recoveryFolder() const { return dir.filePath(QStringLiteral("recovery")); }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
        return path;
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // The window up and in front, with the keyboard.
    void start() {
        launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
        QApplication::setActiveWindow(app->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->window()));
        settle();
    }

    // An editor tab in front on `path`, with `typed` added at the end of its text.
    EditorView* dirtyEditor(const QString& path, const QString& typed) {
        EXPECT_TRUE(app->editorFiles().openInNewTab(path));
        settle();
        EditorView* editor = app->workspace().tabs().active()->editorView;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs));
        editor->textView()->moveCursor(QTextCursor::End);
        editor->textView()->insertPlainText(typed);
        editor->textView()->setFocus();
        EXPECT_TRUE(app->workspace().tabs().active()->editorDirty);
        return editor;
    }

    AlertSheetView* sheet(Question question) const {
        for (AlertSheetView* s : app->contentView()->findChildren<AlertSheetView*>())
            if (!s->isDismissing() && s->isVisible() && s->question() == question) return s;
        return nullptr;
    }
    bool waitForSheet(Question question) const {
        return QTest::qWaitFor([&] { return sheet(question) != nullptr; }, testsupport::kPatienceMs);
    }
    // Chooses the answer labelled `label` and waits until the question and its work are done.
    void answer(Question question, const std::string& label) {
        AlertSheetView* s = sheet(question);
        ASSERT_NE(s, nullptr);
        int index = -1;
        for (int i = 0; i < s->answerButtons().size(); ++i)
            if (s->answerButtons()[i]->accessibleName() == QString::fromStdString(label)) index = i;
        ASSERT_GE(index, 0) << label;
        const QPointer<AlertSheetView> answered(s);
        s->choose(index);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answered; }, testsupport::kPatienceMs));
        settle();
        testsupport::drainEvents();
    }

    std::vector<recovery::Record> records() const { return recovery::readAll(recoveryFolder()); }
    bool recordHolds(const QString& text) const {
        for (const recovery::Record& r : records())
            if (r.text == text) return true;
        return false;
    }
};

} // namespace

// The steps: a.txt ("keep"), "UNSAVED WORK" typed, another file chosen with the open
// command. The question comes first; Cancel (also Return's answer) keeps everything, the record
// included; Discard lets the text go; Save writes it and then opens the file. A clean tab opens
// the file without a question.
TEST_F(AppTextDoor, OpeningAFileIntoATabWithUnsavedTextAsksFirst) {
    start();
    const QString a = writeFile("a.txt", "keep\n");
    const QString b = writeFile("b.txt", "other\n");
    EditorView* editor = dirtyEditor(a, QStringLiteral("UNSAVED WORK"));
    const QString unsaved = QStringLiteral("keep\nUNSAVED WORK");
    app->editorFiles().recovery().keeper().writeNow();
    ASSERT_TRUE(recordHolds(unsaved));

    fileAnswers << b;
    app->editorFiles().openIntoActiveTab();
    ASSERT_TRUE(waitForSheet(Question::unsavedReplace)) << "replaced without a question";
    AlertSheetView* question = sheet(Question::unsavedReplace);
    EXPECT_TRUE(question->message().contains(QStringLiteral("a.txt"))) << question->message().toStdString();
    EXPECT_TRUE(question->message().contains(QStringLiteral("b.txt"))) << question->message().toStdString();
    EXPECT_EQ(question->defaultAnswer(), question->cancelAnswer()) << "Cancel is the default";
    EXPECT_EQ(editor->text(), unsaved);
    app->editorFiles().recovery().keeper().writeNow();
    EXPECT_TRUE(recordHolds(unsaved)) << "the record stays until the answer";

    // Return: Cancel.
    QTest::keyClick(app->window()->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet(Question::unsavedReplace); }, testsupport::kPatienceMs));
    settle();
    EXPECT_EQ(editor->text(), unsaved);
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(a));
    EXPECT_TRUE(tab(1).editorDirty);
    app->editorFiles().recovery().keeper().writeNow();
    EXPECT_TRUE(recordHolds(unsaved));

    // Text that comes while the question is open (dictated words) was not let go with the rest:
    // Discard asks again, about the text as it is now.
    fileAnswers << b;
    app->editorFiles().openIntoActiveTab();
    ASSERT_TRUE(waitForSheet(Question::unsavedReplace));
    editor->textView()->moveCursor(QTextCursor::End);
    editor->textView()->insertPlainText(QStringLiteral(" DICTATED"));
    answer(Question::unsavedReplace, Loc::unsavedDiscard());
    ASSERT_TRUE(waitForSheet(Question::unsavedReplace)) << "the words that came meanwhile went unasked";
    EXPECT_EQ(editor->text(), unsaved + QStringLiteral(" DICTATED"));

    // Discard: the chosen file, clean; a.txt as it was; the record gone.
    answer(Question::unsavedReplace, Loc::unsavedDiscard());
    EXPECT_EQ(editor->text(), "other\n");
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(b));
    EXPECT_FALSE(tab(1).editorDirty);
    EXPECT_EQ(read(a), "keep\n");
    app->editorFiles().recovery().keeper().writeNow();
    EXPECT_TRUE(records().empty());

    // Save: the text is written first, then the other file comes in.
    editor->textView()->moveCursor(QTextCursor::End);
    editor->textView()->insertPlainText(QStringLiteral("MORE"));
    fileAnswers << a;
    app->editorFiles().openIntoActiveTab();
    ASSERT_TRUE(waitForSheet(Question::unsavedReplace));
    answer(Question::unsavedReplace, Loc::unsavedSave());
    EXPECT_EQ(read(b), "other\nMORE");
    EXPECT_EQ(editor->text(), "keep\n");
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(a));

    // An untitled text whose save is cancelled in the file dialog stays, unsaved.
    app->editorFiles().newTab();
    settle();
    EditorView* untitled = app->workspace().tabs().active()->editorView;
    untitled->textView()->insertPlainText(QStringLiteral("draft"));
    const int asked = fileQuestions;
    fileAnswers << b << std::nullopt;
    app->editorFiles().openIntoActiveTab();
    ASSERT_TRUE(waitForSheet(Question::unsavedReplace));
    answer(Question::unsavedReplace, Loc::unsavedSave());
    EXPECT_EQ(fileQuestions, asked + 2) << "the file to open, then the name to save under";
    EXPECT_EQ(untitled->text(), "draft");
    EXPECT_TRUE(app->workspace().tabs().active()->editorDirty);

    // A clean tab takes the file at once.
    app->workspace().switchToTab(1);
    settle();
    fileAnswers << b;
    app->editorFiles().openIntoActiveTab();
    EXPECT_EQ(sheet(Question::unsavedReplace), nullptr);
    EXPECT_EQ(editor->text(), "other\nMORE");
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(b));
}

// A session restored with a large file in an editor tab: keys typed as soon as the tab has the
// keyboard, while its text is still coming in, are all typed once it is whole (also in vim's
// normal mode, where the first key lets the others in), and the unsaved text is kept.
TEST_F(AppTextDoor, KeysTypedWhileARestoredLargeFileLoadsAreKept) {
    QByteArray bytes;
    while (bytes.size() < 5 * 1024 * 1024) bytes += "a line of a large restored file, long enough\n";
    const QString big = writeFile("big.txt", bytes);
    const struct {
        const char* mode;
        QList<Qt::Key> keys;
    } cases[] = {
        {"normal",
         {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_G, Qt::Key_H, Qt::Key_I,
          Qt::Key_J}},
        {"vim",
         {Qt::Key_I, Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_G, Qt::Key_H,
          Qt::Key_I, Qt::Key_J}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TearDown();
        QFile::remove(dir.filePath(QStringLiteral("defaults.json")));
        QDir(recoveryFolder()).removeRecursively();
        SetUp();
        defaults->setValue(
            "sessionTabs",
            QVariantList{QVariantMap{{"type", "editor"}, {"editorURL", big}, {"editorMode", c.mode}}});
        defaults->setValue("sessionActiveTab", 0);
        // Started without waiting for the window to settle: the keys come as soon as the tab has
        // the keyboard (its loading panel, while the file comes in).
        launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
        QApplication::setActiveWindow(app->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->window()));
        EditorView* editor = tab(0).editorView;
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isLoading()) << "the file came in before the keys: nothing was tried";
        // Typed in one burst, as a fast typist's keys come while the text is still coming in.
        for (const Qt::Key key : c.keys) {
            const QString letter = QString(QChar(char16_t(key))).toLower();
            QCoreApplication::postEvent(app->window()->windowHandle(),
                                        new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, letter));
            QCoreApplication::postEvent(app->window()->windowHandle(),
                                        new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, letter));
        }
        QCoreApplication::sendPostedEvents(app->window()->windowHandle());
        EXPECT_TRUE(editor->isLoading()) << "the keys came after the text: nothing was tried";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->text().startsWith(QStringLiteral("abcdefghij")); },
                                    testsupport::kPatienceMs))
            << editor->text().left(40).toStdString();
        EXPECT_EQ(editor->text().size(), bytes.size() + 10);
        EXPECT_TRUE(editor->text().endsWith(QString::fromLatin1(bytes.right(100))));
        EXPECT_TRUE(tab(0).editorDirty);
        app->editorFiles().recovery().keeper().writeNow();
        EXPECT_EQ(records().size(), 1u) << "the typed text is kept";
    }
}

// A file one tab saved, found changed by another tab on the same file: the question names the tab
// that wrote it, by its place and name now, not "another program"; once that tab has closed, by
// the name it had. A write by another program after ours is said as ever.
TEST_F(AppTextDoor, AFileAnotherOfOurTabsWroteNamesThatTab) {
    start();
    const QString two = writeFile("two.txt", "one\n");
    ASSERT_TRUE(app->editorFiles().openInNewTab(two));
    settle();
    EditorView* first = tab(1).editorView;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->isLoading(); }, testsupport::kPatienceMs));
    dirtyEditor(two, QStringLiteral("two\n"));
    ASSERT_EQ(app->workspace().tabs().activeTab(), 2);
    app->editorFiles().saveActive();
    settle();
    ASSERT_EQ(read(two), "one\ntwo\n");
    const std::string name = "two.txt";

    // On show.
    app->workspace().switchToTab(1);
    ASSERT_TRUE(waitForSheet(Question::changedOnDiskShow));
    EXPECT_EQ(sheet(Question::changedOnDiskShow)->message(), qs(Loc::editorChangedByOwnTab(3, name, name)));
    answer(Question::changedOnDiskShow, Loc::editorKeep());

    // Before a save.
    first->textView()->moveCursor(QTextCursor::End);
    first->textView()->insertPlainText(QStringLiteral("mine\n"));
    app->editorFiles().saveActive();
    ASSERT_TRUE(waitForSheet(Question::changedOnDiskSave));
    EXPECT_EQ(sheet(Question::changedOnDiskSave)->message(), qs(Loc::editorChangedByOwnTab(3, name, name)));
    answer(Question::changedOnDiskSave, Loc::cancel());

    // The writer's tab closed: named as it was.
    app->workspace().endings().closeTabUnasked(2);
    settle();
    app->editorFiles().saveActive();
    ASSERT_TRUE(waitForSheet(Question::changedOnDiskSave));
    EXPECT_EQ(sheet(Question::changedOnDiskSave)->message(), qs(Loc::editorChangedByClosedTab(name, name)));
    answer(Question::changedOnDiskSave, Loc::cancel());

    // Another program wrote after our tab did.
    writeFile("two.txt", "theirs\n");
    app->editorFiles().saveActive();
    ASSERT_TRUE(waitForSheet(Question::changedOnDiskSave));
    EXPECT_EQ(sheet(Question::changedOnDiskSave)->message(), qs(Loc::editorChangedByOther(name)));
    answer(Question::changedOnDiskSave, Loc::cancel());
    EXPECT_EQ(read(two), "theirs\n");
}

// The program was killed right after a save, before the record of the unsaved text could go: the
// next start finds the record's text in the file and lets it go without asking; a record whose
// text the file does not hold is offered as ever.
TEST_F(AppTextDoor, ARecordWhoseTextTheFileHoldsIsDroppedAtTheNextStart) {
    const QString big = writeFile("big.txt", "first line\n");
    const QString other = writeFile("other.txt", "on disk\n");
    start();
    EditorView* editor = dirtyEditor(big, QStringLiteral("typed"));
    app->editorFiles().recovery().keeper().writeNow();
    ASSERT_TRUE(recordHolds(QStringLiteral("first line\ntyped")));
    // Saved, and ended before the keeper's next write.
    app->editorFiles().saveActive();
    ASSERT_EQ(read(big), "first line\ntyped");
    app->editorFiles().recovery().keeper().finish();
    (void)editor;
    // Another record whose text is not on disk, one over a file with CRLF line ends that holds it.
    const QString crlf = writeFile("crlf.txt", "one\r\ntwo\r\n");
    ASSERT_TRUE(
        recovery::write(recoveryFolder(), {QStringLiteral("other"), other, QStringLiteral("other.txt"),
                                           QStringLiteral("changed\n")}));
    ASSERT_TRUE(recovery::write(recoveryFolder(), {QStringLiteral("crlf"), crlf, QStringLiteral("crlf.txt"),
                                                   QStringLiteral("one\ntwo\n")}));

    TearDown();
    QFile::remove(dir.filePath(QStringLiteral("defaults.json")));
    SetUp();
    start();
    AlertSheetView* offer = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (offer = sheet(Question::recoveredText)) != nullptr; },
                                testsupport::kPatienceMs));
    EXPECT_TRUE(offer->message().contains(QStringLiteral("other.txt"))) << offer->message().toStdString();
    EXPECT_FALSE(offer->message().contains(QStringLiteral("big.txt"))) << offer->message().toStdString();
    EXPECT_FALSE(offer->message().contains(QStringLiteral("crlf.txt"))) << offer->message().toStdString();
    QStringList left;
    for (const recovery::Record& r : records()) left << r.id;
    EXPECT_EQ(left, QStringList{QStringLiteral("other")});
    EXPECT_EQ(read(big), "first line\ntyped");
}

// Every way that puts another text in place of an editor's, from the door's own table: each is
// tried on a tab holding unsaved text, which is still there until the user answers a question
// that says what goes, or the way's text goes to a tab of its own or is dropped. A way added to the
// table without a case here fails the test.
TEST_F(AppTextDoor, EveryWayThatReplacesAnEditorsTextAsksOrDrops) {
    using replacing::Path;
    QPointer<EditorView> editor;
    QString a;
    QString b;
    const QString unsaved = QStringLiteral("alpha\nUNSAVED");
    const auto prepare = [&] {
        start();
        a = writeFile("a.txt", "alpha\n");
        b = writeFile("b.txt", "beta\n");
        editor = dirtyEditor(a, QStringLiteral("UNSAVED"));
    };
    const auto untouched = [&] { return editor && editor->text() == unsaved && tab(1).editorDirty; };
    const auto tabsHolding = [&](const QString& text) {
        int count = 0;
        for (const TabState& t : app->workspace().tabs().tabs()) {
            if (!t.editorView) continue;
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !t.editorView->isLoading(); }, testsupport::kPatienceMs));
            count += t.editorView->text() == text ? 1 : 0;
        }
        return count;
    };

    const std::map<Path, std::function<void()>> cases = {
        {Path::openIntoTab,
         [&] {
             prepare();
             fileAnswers << b;
             app->editorFiles().openIntoActiveTab();
             ASSERT_TRUE(waitForSheet(Question::unsavedReplace));
             EXPECT_TRUE(untouched());
             answer(Question::unsavedReplace, Loc::unsavedCancel());
             EXPECT_TRUE(untouched());
         }},
        {Path::openInNewTab,
         [&] {
             prepare();
             // Dropped on the header, and on the text itself: each in a tab of its own.
             internals(*app).headerView()->onFileDropped(QUrl::fromLocalFile(b));
             settle();
             app->workspace().switchToTab(1);
             settle();
             editor->textView()->onFileDropped(b);
             settle();
             EXPECT_EQ(app->workspace().tabs().count(), 4) << "a tab for each drop";
             EXPECT_TRUE(untouched());
             EXPECT_EQ(tabsHolding(QStringLiteral("beta\n")), 2);
         }},
        {Path::sessionRestore,
         [&] {
             prepare();
             session::RestoreTab entry;
             entry.type = TabType::editor;
             entry.editorPath = b;
             app->editorFiles().restoreTab(entry);
             settle();
             EXPECT_TRUE(untouched());
             EXPECT_EQ(tabsHolding(QStringLiteral("beta\n")), 1);
         }},
        {Path::recoveredText,
         [&] {
             prepare();
             // An earlier run's text of the same file: it goes to a tab of its own, not over the
             // unsaved one.
             ASSERT_TRUE(
                 recovery::write(recoveryFolder(), {QStringLiteral("earlier"), a, QStringLiteral("a.txt"),
                                                    QStringLiteral("alpha\nEARLIER")}));
             app->editorFiles().recovery().offerRecoveredText();
             ASSERT_TRUE(waitForSheet(Question::recoveredText));
             answer(Question::recoveredText, Loc::recoveryOpen());
             EXPECT_TRUE(untouched());
             EXPECT_EQ(tabsHolding(QStringLiteral("alpha\nEARLIER")), 1);
         }},
        {Path::reloadBeforeSave,
         [&] {
             prepare();
             writeFile("a.txt", "changed by another program\n");
             app->editorFiles().saveActive();
             ASSERT_TRUE(waitForSheet(Question::changedOnDiskSave));
             EXPECT_TRUE(untouched());
             answer(Question::changedOnDiskSave, Loc::cancel());
             EXPECT_TRUE(untouched());
             EXPECT_EQ(read(a), "changed by another program\n");
         }},
        {Path::reloadOnShow,
         [&] {
             prepare();
             app->workspace().switchToTab(0);
             settle();
             writeFile("a.txt", "changed by another program\n");
             app->workspace().switchToTab(1);
             ASSERT_TRUE(waitForSheet(Question::changedOnDiskShow));
             EXPECT_EQ(sheet(Question::changedOnDiskShow)->message(), qs(Loc::editorReloadDiscards()))
                 << "the question says what a reload throws away";
             EXPECT_TRUE(untouched());
             answer(Question::changedOnDiskShow, Loc::editorKeep());
             EXPECT_TRUE(untouched());
         }},
        {Path::utf8Conversion,
         [&] {
             start();
             const QString latin = writeFile("latin.txt", "caf\xe9\n");
             editor = dirtyEditor(latin, QStringLiteral("\u2713"));
             const QString before = editor->text();
             app->editorFiles().saveActive();
             ASSERT_TRUE(waitForSheet(Question::encodingCannotHold));
             EXPECT_EQ(editor->text(), before);
             answer(Question::encodingCannotHold, Loc::cancel());
             EXPECT_EQ(editor->text(), before);
             EXPECT_EQ(read(latin), "caf\xe9\n");
         }},
        {Path::formatterAnswer,
         [&] {
             start();
             // A formatter that answers once let through, with a text of its own.
             const QString tools = folder(QStringLiteral("tools"));
             const QString gate = tools + QStringLiteral("/gate");
             QFile script(tools + QStringLiteral("/black"));
             ASSERT_TRUE(script.open(QIODevice::WriteOnly));
             script.write(
                 QStringLiteral("#!/bin/sh\ncat >/dev/null\nwhile [ ! -e '%1' ]; do sleep 0.02; done\n"
                                "echo FORMATTED\n")
                     .arg(gate)
                     .toUtf8());
             script.close();
             script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
             app->services().editor->commands()->searchDirs = {tools};
             const QString first = writeFile("first.py", "x = 1\n");
             const QString second = writeFile("second.py", "x = 1\n");
             ASSERT_TRUE(app->editorFiles().openInNewTab(first));
             settle();
             editor = app->workspace().tabs().active()->editorView;
             const late::Tally before = late::tally(late::Path::formatterOutput);
             app->services().editor->formatCurrentDocument();
             // Another file with the very same text comes into the tab before the answer.
             fileAnswers << second;
             app->editorFiles().openIntoActiveTab();
             ASSERT_EQ(app->workspace().tabs().active()->editorURL, QUrl::fromLocalFile(second));
             QFile(gate).open(QIODevice::WriteOnly);
             ASSERT_TRUE(
                 QTest::qWaitFor([&] { return late::tally(late::Path::formatterOutput).gone > before.gone; },
                                 testsupport::kPatienceMs))
                 << "the answer landed on the other document";
             EXPECT_EQ(editor->text(), "x = 1\n");
         }},
    };
    for (const replacing::PathRule& rule : replacing::kPaths) {
        SCOPED_TRACE(std::string(rule.name));
        const auto it = cases.find(rule.path);
        ASSERT_NE(it, cases.end()) << "no case for the way \"" << rule.name << "\"";
        it->second();
        // The next case starts a program of its own.
        TearDown();
        QFile::remove(dir.filePath(QStringLiteral("defaults.json")));
        QDir(recoveryFolder()).removeRecursively();
        SetUp();
        fileAnswers.clear();
    }
}
