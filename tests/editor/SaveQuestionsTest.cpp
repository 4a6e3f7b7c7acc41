// Saving never loses anything without asking: a file read as ISO Latin-1 keeps its bytes and asks
// before it becomes UTF-8 (never encoding UTF-8 twice), a file another program changed is not
// overwritten unasked, and a tab shown again notices such a change. The questions take the
// keyboard: Return gives the default answer, Escape cancels, and no key reaches the text.
#include "EditorTestSupport.h"
#include "chrome/AlertSheetView.h"
#include "editor/EditorView.h"
#include "platform/PendingFile.h"
#include "platform/ReplaceAtName.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace editortest;

namespace {

using Result = EditorView::SaveResult;

struct Outcome {
    std::optional<Result> result;
    QString error;
};

// Starts a save; the outcome fills in when it ends, at once or after the answer.
std::shared_ptr<Outcome> startSave(EditorView& view, const QString& path) {
    auto outcome = std::make_shared<Outcome>();
    view.save(path, [outcome](Result result, const LocText& error) {
        EXPECT_FALSE(outcome->result) << "done runs once";
        outcome->result = result;
        outcome->error = error();
    });
    return outcome;
}

bool waitFor(const std::shared_ptr<Outcome>& outcome) {
    return QTest::qWaitFor([&] { return outcome->result.has_value(); }, 5000);
}

void append(EditorView& view, const QString& text) {
    view.textView()->moveCursor(QTextCursor::End);
    view.textView()->insertPlainText(text);
}

// Presses `key` where the user's keyboard is: the focused widget, else the text.
void press(EditorView& view, Qt::Key key) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view.textView();
    QTest::keyClick(target, key);
}

void click(AlertSheetView* question, const QString& label) {
    ASSERT_NE(question, nullptr);
    for (QWidget* button : question->answerButtons())
        if (button->accessibleName() == label) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    FAIL() << "no answer " << label.toStdString();
}

// The file's modification time, put back after another program's write to hide it.
timespec mtimeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

void setMtime(const QString& path, timespec mtime) {
    const timespec times[2] = {mtime, mtime};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

} // namespace

TEST(SaveQuestions, AMisreadUtf8FileSaysSoKeepsItsBytesAndIsNeverEncodedTwice) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    // UTF-8 with one byte that is not: the whole file reads as ISO Latin-1.
    const QByteArray original = "gr\xc3\xbc\xc3\x9f \xff\n";
    writeAll(path, original);
    EditorView view;
    QStringList notices;
    view.onNotice = [&](const LocText&, const LocText& notice) { notices << notice(); };
    ASSERT_TRUE(editortest::loadFile(view, path));
    testsupport::drainEvents();
    ASSERT_EQ(notices.size(), 1) << "the fallback says so when the file opens";
    EXPECT_TRUE(notices[0].contains(QStringLiteral("ISO Latin-1"))) << notices[0].toStdString();
    EXPECT_TRUE(notices[0].contains(QStringLiteral("notes.txt")));

    // Edits that Latin-1 can hold are written back in it: the file's own bytes stay as they were.
    append(view, QStringLiteral("x"));
    auto plain = startSave(view, path);
    ASSERT_TRUE(plain->result);
    EXPECT_EQ(*plain->result, Result::saved);
    EXPECT_EQ(readAll(path), original + "x");

    // A character Latin-1 cannot hold asks; Escape cancels and nothing is written.
    append(view, QStringLiteral("✓"));
    auto cancelled = startSave(view, path);
    ASSERT_NE(view.question(), nullptr);
    QTest::keyClicks(view.textView(), QStringLiteral("zz"));
    press(view, Qt::Key_Escape);
    ASSERT_TRUE(waitFor(cancelled));
    EXPECT_EQ(*cancelled->result, Result::cancelled);
    EXPECT_EQ(readAll(path), original + "x");
    EXPECT_TRUE(view.isDirty());
    EXPECT_FALSE(view.text().contains(QStringLiteral("zz"))) << "no key reached the text behind";

    // Return saves as UTF-8: the UTF-8 that was there stays as it was, the stray byte becomes its
    // character, and the tab now shows the text as UTF-8 reads it.
    auto converted = startSave(view, path);
    ASSERT_NE(view.question(), nullptr);
    press(view, Qt::Key_Return);
    ASSERT_TRUE(waitFor(converted));
    EXPECT_EQ(*converted->result, Result::saved);
    const QByteArray utf8 = "gr\xc3\xbc\xc3\x9f \xc3\xbf\nx\xe2\x9c\x93";
    EXPECT_EQ(readAll(path), utf8);
    EXPECT_FALSE(readAll(path).contains("\xc3\x83")) << "never encoded twice";
    EXPECT_EQ(view.text(), QStringLiteral("grüß ÿ\nx✓"));
    EXPECT_EQ(view.fileFormat().encoding, textfile::Encoding::utf8);
    EXPECT_FALSE(view.isDirty());
    EXPECT_FALSE(view.textView()->document()->isUndoAvailable()) << "no undo leads back to the misread text";
    ASSERT_EQ(*startSave(view, path)->result, Result::saved);
    EXPECT_EQ(readAll(path), utf8);
}

TEST(SaveQuestions, ARealLatin1FileBecomesTheSameTextInUtf8) {
    EXPECT_EQ(textfile::reinterpretAsUtf8(QStringLiteral("Grüße ✓")), QStringLiteral("Grüße ✓"));
    EXPECT_EQ(textfile::reinterpretAsUtf8(QString::fromLatin1("a\xc3\xa9z")), QStringLiteral("aéz"));
    // Half a sequence at the end, and a lead byte followed by a plain one, stay Latin-1.
    EXPECT_EQ(textfile::reinterpretAsUtf8(QString::fromLatin1("\xe2\x9c")), QString::fromLatin1("\xe2\x9c"));
    EXPECT_EQ(textfile::reinterpretAsUtf8(QString::fromLatin1("\xc3"
                                                              "a")),
              QString::fromLatin1("\xc3"
                                  "a"));
}

// However the other program changed the file, the save asks; a file only touched is no change.
TEST(SaveQuestions, AFileChangedByAnotherProgramIsNotOverwrittenWithoutAsking) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> change;
        bool asks;
    } cases[] = {
        {"appended to", [](const QString& p) { writeAll(p, "one\ntwo\nmore\n"); }, true},
        {"same size, modification time put back",
         [](const QString& p) {
             const timespec before = mtimeOf(p);
             writeAll(p, "ONE\nTWO\n");
             setMtime(p, before);
         },
         true},
        {"replaced by a rename, as editors save",
         [](const QString& p) {
             writeAll(p + ".new", "one\ntwo\n\n");
             ASSERT_EQ(::rename(QFile::encodeName(p + ".new").constData(), QFile::encodeName(p).constData()),
                       0);
         },
         true},
        {"touched only",
         [](const QString& p) {
             const timespec later = {mtimeOf(p).tv_sec + 60, 0};
             setMtime(p, later);
         },
         false},
        {"rewritten with the same bytes", [](const QString& p) { writeAll(p, "one\ntwo\n"); }, false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path, "one\ntwo\n");
        EditorView view;
        ASSERT_TRUE(editortest::loadFile(view, path));
        append(view, QStringLiteral("mine\n"));
        c.change(path);
        const QByteArray theirs = readAll(path);
        auto outcome = startSave(view, path);
        if (!c.asks) {
            ASSERT_TRUE(outcome->result);
            EXPECT_EQ(*outcome->result, Result::saved);
            EXPECT_EQ(readAll(path), "one\ntwo\nmine\n");
            continue;
        }
        ASSERT_FALSE(outcome->result);
        ASSERT_NE(view.question(), nullptr);
        EXPECT_EQ(readAll(path), theirs);
        // Return is Cancel here: both other answers throw a version away.
        press(view, Qt::Key_Return);
        ASSERT_TRUE(waitFor(outcome));
        EXPECT_EQ(*outcome->result, Result::cancelled);
        EXPECT_EQ(readAll(path), theirs);
        EXPECT_TRUE(view.isDirty());
    }
}

TEST(SaveQuestions, OverwriteOrReload) {
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.txt");
    writeAll(path, "one\n");
    EditorView view;
    ASSERT_TRUE(editortest::loadFile(view, path));
    append(view, QStringLiteral("mine\n"));
    writeAll(path, "theirs\n");

    auto overwritten = startSave(view, path);
    click(view.question(), QStringLiteral("Overwrite"));
    ASSERT_TRUE(waitFor(overwritten));
    EXPECT_EQ(*overwritten->result, Result::saved);
    EXPECT_EQ(readAll(path), "one\nmine\n");
    EXPECT_FALSE(view.isDirty());
    // What was written is what the next save compares with: no question.
    append(view, QStringLiteral("more\n"));
    ASSERT_EQ(*startSave(view, path)->result, Result::saved);

    writeAll(path, "theirs again\n");
    append(view, QStringLiteral("lost on reload\n"));
    auto reloaded = startSave(view, path);
    click(view.question(), QStringLiteral("Reload"));
    ASSERT_TRUE(waitFor(reloaded));
    EXPECT_EQ(*reloaded->result, Result::reloaded);
    EXPECT_EQ(view.text(), "theirs again\n");
    EXPECT_FALSE(view.isDirty());
    EXPECT_EQ(readAll(path), "theirs again\n");
}

TEST(SaveQuestions, ATabShownAgainNoticesTheChange) {
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.txt");
    writeAll(path, "one\n");
    EditorView view;
    view.resize(600, 400);
    ASSERT_TRUE(editortest::loadFile(view, path));
    view.show();
    testsupport::drainEvents();
    EXPECT_EQ(view.question(), nullptr) << "nothing changed";

    // Clean: Return reloads.
    view.hide();
    writeAll(path, "two\n");
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.question() != nullptr; }, testsupport::kPatienceMs));
    press(view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.text() == "two\n"; }, testsupport::kPatienceMs));
    EXPECT_FALSE(view.isDirty());

    // With unsaved text, Return keeps it; that version of the file is not asked about again, and
    // the save still asks before it overwrites it.
    append(view, QStringLiteral("mine\n"));
    view.hide();
    writeAll(path, "three\n");
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.question() != nullptr; }, testsupport::kPatienceMs));
    press(view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.question() == nullptr; }, testsupport::kPatienceMs));
    EXPECT_EQ(view.text(), "two\nmine\n");
    view.hide();
    view.show();
    testsupport::drainEvents();
    EXPECT_EQ(view.question(), nullptr);
    auto outcome = startSave(view, path);
    ASSERT_NE(view.question(), nullptr);
    press(view, Qt::Key_Escape);
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(readAll(path), "three\n");
}

TEST(SaveQuestions, AReadOnlyFileSaysSoAndStaysReadOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("locked.txt");
    writeAll(path, "one\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const auto modeOf = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    };
    EditorView view;
    view.show();
    ASSERT_TRUE(editortest::loadFile(view, path));
    append(view, QStringLiteral("two\n"));

    auto refused = startSave(view, path);
    if (::geteuid() != 0) {
        // Nobody but root could write it: the save says why instead of failing on the write.
        ASSERT_TRUE(refused->result);
        EXPECT_EQ(*refused->result, Result::failed);
        EXPECT_EQ(refused->error, "The file “locked.txt” is read-only.");
        EXPECT_EQ(readAll(path), "one\n");
        return;
    }
    // Root could write anything: it is asked first, and Return keeps the file.
    ASSERT_FALSE(refused->result);
    ASSERT_NE(view.question(), nullptr);
    EXPECT_EQ(view.question()->title(), "Read-only file");
    EXPECT_EQ(view.question()->message(), "The file “locked.txt” is read-only.");
    press(view, Qt::Key_Return);
    ASSERT_TRUE(waitFor(refused));
    EXPECT_EQ(*refused->result, Result::cancelled);
    EXPECT_EQ(readAll(path), "one\n");

    auto saved = startSave(view, path);
    click(view.question(), QStringLiteral("Save Anyway"));
    ASSERT_TRUE(waitFor(saved));
    EXPECT_EQ(*saved->result, Result::saved);
    EXPECT_EQ(readAll(path), "one\ntwo\n");
    EXPECT_EQ(modeOf(), 0444u) << "still read-only";
}

// A file that became a link since it was read (doc.txt replaced by a link to else/target.txt while
// the tab holds unsaved text): the save's question says where the name leads now, Cancel writes
// nothing, and Overwrite writes the text where it was read, in place of the link: target.txt is
// never written through it. A file read through a link is written through that link as before, and
// a link put at the name at the very last moment of a save (between the write and the rename) is
// replaced, not followed.
TEST(SaveQuestions, ALinkPutInPlaceOfTheFileIsSaidAndNeverWrittenThrough) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("else"));
    const QString doc = dir.filePath("doc.txt");
    const QString target = dir.filePath("else/target.txt");
    const auto isLink = [](const QString& path) { return QFileInfo(path).isSymLink(); };
    writeAll(doc, "mine\n");
    writeAll(target, "someone else's\n");
    {
        EditorView view;
        ASSERT_TRUE(editortest::loadFile(view, doc));
        append(view, QStringLiteral("typed"));
        ASSERT_TRUE(QFile::remove(doc));
        ASSERT_EQ(::symlink("else/target.txt", QFile::encodeName(doc).constData()), 0);

        auto cancelled = startSave(view, doc);
        AlertSheetView* question = view.question();
        ASSERT_NE(question, nullptr) << "written through the link unasked";
        EXPECT_EQ(question->title(), QStringLiteral("File changed on disk"));
        EXPECT_TRUE(
            question->message().contains(QStringLiteral("“doc.txt” is now a link to “else/target.txt”")))
            << question->message().toStdString();
        press(view, Qt::Key_Return);
        ASSERT_TRUE(waitFor(cancelled));
        EXPECT_EQ(*cancelled->result, Result::cancelled);
        EXPECT_EQ(readAll(target), "someone else's\n");
        EXPECT_TRUE(isLink(doc));

        auto overwritten = startSave(view, doc);
        click(view.question(), QStringLiteral("Overwrite"));
        ASSERT_TRUE(waitFor(overwritten));
        EXPECT_EQ(*overwritten->result, Result::saved);
        EXPECT_EQ(readAll(target), "someone else's\n") << "written through the link";
        EXPECT_FALSE(isLink(doc));
        EXPECT_EQ(readAll(doc), "mine\ntyped");
        EXPECT_FALSE(view.isDirty());
    }
    {
        // Read through a link: the link leads where it led, and the save goes there.
        const QString link = dir.filePath("shortcut.txt");
        ASSERT_EQ(::symlink("else/target.txt", QFile::encodeName(link).constData()), 0);
        EditorView view;
        ASSERT_TRUE(editortest::loadFile(view, link));
        append(view, QStringLiteral("added"));
        auto saved = startSave(view, link);
        ASSERT_TRUE(waitFor(saved));
        EXPECT_EQ(*saved->result, Result::saved);
        EXPECT_TRUE(isLink(link));
        EXPECT_EQ(readAll(target), "someone else's\nadded");

        // The link turned to another file since: said, and the text goes where it was read.
        const QString moved = dir.filePath("else/moved.txt");
        writeAll(moved, "moved\n");
        append(view, QStringLiteral("!"));
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_EQ(::symlink("else/moved.txt", QFile::encodeName(link).constData()), 0);
        auto asked = startSave(view, link);
        ASSERT_NE(view.question(), nullptr);
        EXPECT_TRUE(view.question()->message().contains(QStringLiteral("else/moved.txt")));
        click(view.question(), QStringLiteral("Overwrite"));
        ASSERT_TRUE(waitFor(asked));
        EXPECT_EQ(readAll(moved), "moved\n");
        EXPECT_EQ(readAll(target), "someone else's\nadded!");
    }
    {
        // A folder on the way that became a link: the save fails, and nothing is written where the
        // link leads.
        QDir(dir.path()).mkpath(QStringLiteral("sub"));
        const QString inSub = dir.filePath("sub/x.txt");
        writeAll(inSub, "x\n");
        EditorView view;
        ASSERT_TRUE(editortest::loadFile(view, inSub));
        append(view, QStringLiteral("y"));
        ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("sub"), QStringLiteral("sub-moved")));
        ASSERT_EQ(::symlink("else", QFile::encodeName(dir.filePath("sub")).constData()), 0);
        auto failed = startSave(view, inSub);
        if (view.question()) click(view.question(), QStringLiteral("Overwrite"));
        ASSERT_TRUE(waitFor(failed));
        EXPECT_EQ(*failed->result, Result::failed);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("else/x.txt")));
        EXPECT_EQ(readAll(dir.filePath("sub-moved/x.txt")), "x\n");
        EXPECT_TRUE(view.isDirty());
    }
    {
        // A link swapped in between the write and the rename.
        const QString late = dir.filePath("late.txt");
        writeAll(late, "late\n");
        EditorView view;
        ASSERT_TRUE(editortest::loadFile(view, late));
        append(view, QStringLiteral("x"));
        atomicfile::setBeforeRenameSeam([&](const QString& path) {
            QFile::remove(path);
            ASSERT_EQ(::symlink("else/target.txt", QFile::encodeName(path).constData()), 0);
        });
        auto saved = startSave(view, late);
        atomicfile::setBeforeRenameSeam({});
        ASSERT_TRUE(waitFor(saved));
        EXPECT_EQ(*saved->result, Result::saved);
        EXPECT_FALSE(isLink(late));
        EXPECT_EQ(readAll(late), "late\nx");
        EXPECT_EQ(readAll(target), "someone else's\nadded!");
    }
}

// Another program saves the file while ours is being written (a large file takes seconds to write),
// or again while the question about its first change is up: its version is never replaced unseen.
// The save asks as it would have before it began, and Overwrite replaces only what it showed.
TEST(SaveQuestions, AFileSavedByAnotherProgramDuringTheSaveIsAskedAboutNotReplaced) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> change;
    } changes[] = {
        {"written in place", [](const QString& p) { writeAll(p, "theirs\n"); }},
        {"same size, modification time put back",
         [](const QString& p) {
             const timespec before = mtimeOf(p);
             writeAll(p, "ONE\n");
             setMtime(p, before);
         }},
        {"replaced by a rename, as editors save",
         [](const QString& p) {
             writeAll(p + ".new", "theirs, renamed\n");
             ASSERT_EQ(::rename(QFile::encodeName(p + ".new").constData(), QFile::encodeName(p).constData()),
                       0);
         }},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.txt");
    for (const auto& c : changes) {
        for (const bool whileAsked : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (whileAsked ? ", while the question was up" : ", during the write"));
            writeAll(path, "one\n");
            EditorView view;
            ASSERT_TRUE(editortest::loadFile(view, path));
            append(view, QStringLiteral("mine\n"));
            std::shared_ptr<Outcome> outcome;
            if (whileAsked) {
                writeAll(path, "first\n");
                outcome = startSave(view, path);
                ASSERT_NE(view.question(), nullptr);
                c.change(path);
                click(view.question(), QStringLiteral("Overwrite"));
            } else {
                atomicfile::setBeforeRenameSeam([&](const QString&) { c.change(path); });
                outcome = startSave(view, path);
                atomicfile::setBeforeRenameSeam({});
            }
            const QByteArray theirs = readAll(path);
            ASSERT_FALSE(outcome->result) << "saved over a version nobody was shown";
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.question() && !view.question()->isDismissing(); }));
            EXPECT_EQ(readAll(path), theirs);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shared.txt"});
            // Asked as before a save: Overwrite now replaces the version shown.
            click(view.question(), QStringLiteral("Overwrite"));
            ASSERT_TRUE(waitFor(outcome));
            EXPECT_EQ(*outcome->result, Result::saved);
            EXPECT_EQ(readAll(path), "one\nmine\n");
            EXPECT_FALSE(view.isDirty());
        }
    }
}

// A save of the file cut short by a kill where the file system keeps no unnamed files left its
// pending file beside it (and an earlier version its hidden copy): opening the file again, as the
// next start does for a restored tab, removes them; a file of the user's named alike stays.
TEST(SaveQuestions, WhatACutShortSaveLeftBesideTheFileGoesWhenItIsOpenedAgain) {
    QTemporaryDir dir;
    char pending[pendingfile::kNameSize];
    pendingfile::freshName(pending);
    const QString leftover = dir.filePath(QString::fromLatin1(pending));
    const QString earlier = dir.filePath(".dunmar-save-1fyap7vq484ev");
    const QString users = dir.filePath(".dunmar-pending-notes");
    for (const QString& path : {leftover, earlier, users}) writeAll(path, "a part of a save\n");
    struct timespec hourAgo[2];
    ::clock_gettime(CLOCK_REALTIME, &hourAgo[0]);
    hourAgo[0].tv_sec -= 3600;
    hourAgo[1] = hourAgo[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(earlier).constData(), hourAgo, 0), 0);
    const QString path = dir.filePath("notes.txt");
    writeAll(path, "one\n");

    EditorView view;
    ASSERT_TRUE(editortest::loadFile(view, path));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(leftover) && !QFile::exists(earlier); }))
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
    EXPECT_TRUE(QFile::exists(users));
    EXPECT_EQ(readAll(path), "one\n");
}
