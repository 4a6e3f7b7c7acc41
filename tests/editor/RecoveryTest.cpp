// Unsaved text outlives an end the user did not choose: each dirty tab's text is kept in a private
// record while it is unsaved, a saved or closed tab gives its record up, and an earlier run's
// record comes back into a tab as one edit that Undo takes back to the file.
#include "EditorTestSupport.h"
#include "editor/EditorView.h"
#include "editor/LongLines.h"
#include "editor/RecoveryKeeper.h"
#include "editor/RecoveryStore.h"
#include "support/Waits.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace editortest;

namespace {

unsigned modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

void type(EditorView& view, const QString& text) {
    view.textView()->moveCursor(QTextCursor::End);
    for (const QChar c : text) QTest::keyClick(view.textView(), c.toLatin1());
}

} // namespace

TEST(RecoveryStore, RecordsComeBackAsWrittenAndOnlyTheirUserReadsThem) {
    QTemporaryDir dir;
    const QString folder = recovery::folderIn(dir.path());
    const struct {
        recovery::Record record;
    } cases[] = {
        {{QStringLiteral("a1"), QStringLiteral("/tmp/notes.txt"), QStringLiteral("notes.txt"),
          QStringLiteral("line one\nzweite Zeile ✓ 😀\n")}},
        {{QStringLiteral("b-2"), std::nullopt, QStringLiteral("Untitled"), QString()}},
        // A title and text that look like the record's own syntax are only data.
        {{QStringLiteral("c3"), QStringLiteral("/tmp/odd\nname\"}.txt"),
          QStringLiteral("{\"path\":\"/etc\"}\n"), QStringLiteral("{\"name\":\"x\"}\n\n\r\n")}},
    };
    for (const auto& c : cases) ASSERT_TRUE(recovery::write(folder, c.record));
    EXPECT_EQ(modeOf(folder), 0700u);
    const std::vector<recovery::Record> back = recovery::readAll(folder);
    ASSERT_EQ(back.size(), std::size(cases));
    for (const auto& c : cases) {
        const recovery::Record& want = c.record;
        SCOPED_TRACE(want.id.toStdString());
        const auto found =
            std::find_if(back.begin(), back.end(), [&](const auto& r) { return r.id == want.id; });
        ASSERT_NE(found, back.end());
        EXPECT_EQ(found->path, want.path);
        EXPECT_EQ(found->name, want.name);
        EXPECT_EQ(found->text, want.text);
        EXPECT_EQ(modeOf(QDir(folder).filePath(want.id + ".recovery")), 0600u);
    }

    recovery::remove(folder, QStringLiteral("b-2"));
    EXPECT_EQ(recovery::readAll(folder).size(), 2u);
}

TEST(RecoveryStore, WhatIsNoRecordIsLeftAlone) {
    QTemporaryDir dir;
    const QString folder = recovery::folderIn(dir.path());
    ASSERT_TRUE(recovery::write(
        folder, {QStringLiteral("good"), std::nullopt, QStringLiteral("n"), QStringLiteral("t")}));
    ASSERT_TRUE(writeAll(QDir(folder).filePath("nohead.recovery"), "just text"));
    ASSERT_TRUE(writeAll(QDir(folder).filePath("badjson.recovery"), "{nope\ntext"));
    ASSERT_TRUE(writeAll(QDir(folder).filePath("other.txt"), "{}\ntext"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(folder).filePath("fifo.recovery")).constData(), 0600), 0);
    // Ids that would leave the folder are never written or removed.
    EXPECT_FALSE(recovery::write(folder, {QStringLiteral("../escape"), std::nullopt, QString(), QString()}));
    recovery::remove(folder, QStringLiteral("../other.txt"));

    // Records that do not read: left as they are, byte for byte, and named, so that the user hears
    // of them; one with a member it does not know in its head still reads.
    const QList<std::pair<QString, QByteArray>> unreadable{
        {"cut.recovery", R"({"name":"n","pa)"},
        {"notutf8.recovery", "{\"name\":\"n\"}\ncaf\xe9 \xff text"},
        {"headarray.recovery", "[1]\ntext"}};
    for (const auto& [name, bytes] : unreadable) ASSERT_TRUE(writeAll(QDir(folder).filePath(name), bytes));
    ASSERT_TRUE(writeAll(QDir(folder).filePath("newer.recovery"), R"({"name":"n","zz":{"a":1}})"
                                                                  "\nkept text"));

    QStringList named;
    const std::vector<recovery::Record> back = recovery::readAll(folder, &named);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(std::any_of(back.begin(), back.end(), [](const auto& r) { return r.id == "good"; }));
    EXPECT_TRUE(std::any_of(back.begin(), back.end(), [](const auto& r) { return r.text == "kept text"; }));
    named.sort();
    EXPECT_EQ(named, QStringList({"badjson.recovery", "cut.recovery", "fifo.recovery", "headarray.recovery",
                                  "nohead.recovery", "notutf8.recovery"}))
        << "a FIFO is named too, though never read";
    for (const auto& [name, bytes] : unreadable) EXPECT_EQ(readAll(QDir(folder).filePath(name)), bytes);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("nohead.recovery")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape.recovery")));
}

TEST(RecoveryKeeper, DirtyTabsAreKeptAndGiveTheirRecordUpWhenSavedOrClosed) {
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    ASSERT_TRUE(writeAll(file, "saved text\n"));
    auto dirty = std::make_unique<EditorView>();
    ASSERT_TRUE(editortest::loadFile(*dirty, file));
    auto untitled = std::make_unique<EditorView>();
    EditorView clean;

    RecoveryKeeper keeper;
    keeper.setFolder(dir.filePath("recovery"));
    keeper.tabs = [&] {
        QList<RecoveryKeeper::Tab> tabs;
        if (dirty) tabs.append({dirty.get(), file, QStringLiteral("notes.txt")});
        if (untitled) tabs.append({untitled.get(), std::nullopt, QStringLiteral("Untitled")});
        tabs.append({&clean, std::nullopt, QStringLiteral("clean")});
        return tabs;
    };
    const auto records = [&] { return recovery::readAll(keeper.folder()); };

    type(*dirty, "more");
    type(*untitled, "draft");
    keeper.noteChange();
    EXPECT_TRUE(keeper.isTimerRunning());
    keeper.writeNow();
    std::vector<recovery::Record> kept = records();
    ASSERT_EQ(kept.size(), 2u);
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(kept[0].name, "Untitled");
    EXPECT_EQ(kept[0].text, "draft");
    EXPECT_EQ(kept[0].path, std::nullopt);
    EXPECT_EQ(kept[1].text, "saved text\nmore");
    EXPECT_EQ(kept[1].path, file);

    // Later typing reaches the record on the next write.
    type(*untitled, "!");
    keeper.writeNow();
    kept = records();
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const auto& r) { return r.text == "draft!"; }));

    ASSERT_TRUE(dirty->saveFile(file));
    untitled.reset();
    keeper.writeNow();
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(keeper.isTimerRunning()) << "nothing is dirty, nothing wakes the program";
}

TEST(RecoveryKeeper, TheTimerKeepsWhatIsTyped) {
    QTemporaryDir dir;
    EditorView view;
    RecoveryKeeper keeper;
    keeper.setFolder(dir.filePath("recovery"));
    keeper.setInterval(200);
    keeper.tabs = [&] { return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, QStringLiteral("t")}}; };
    type(view, "abc");
    keeper.noteChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recovery::readAll(keeper.folder()).empty(); },
                                testsupport::kPatienceMs));
    EXPECT_EQ(recovery::readAll(keeper.folder()).front().text, "abc");
}

TEST(RecoveryKeeper, AQuitTheUserChoseDiscardsTheRecords) {
    QTemporaryDir dir;
    EditorView view;
    RecoveryKeeper keeper;
    keeper.setFolder(dir.filePath("recovery"));
    keeper.tabs = [&] { return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, QStringLiteral("t")}}; };
    type(view, "abc");
    keeper.writeNow();
    ASSERT_EQ(recovery::readAll(keeper.folder()).size(), 1u);
    keeper.discardOwn();
    EXPECT_TRUE(recovery::readAll(keeper.folder()).empty());
}

// The end keeps the text; then the tabs are torn down and a change or a timed write may still
// come: the record stays for the next start.
TEST(RecoveryKeeper, NothingIsWrittenOrRemovedOnceTheEndHasKeptTheText) {
    QTemporaryDir dir;
    EditorView view;
    bool tabsGone = false;
    RecoveryKeeper keeper;
    keeper.setFolder(dir.filePath("recovery"));
    keeper.setInterval(1);
    keeper.tabs = [&] {
        if (tabsGone) return QList<RecoveryKeeper::Tab>();
        return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, QStringLiteral("t")}};
    };
    type(view, "abc");
    keeper.writeNow();
    keeper.noteChange();
    keeper.finish();
    EXPECT_FALSE(keeper.isTimerRunning());
    tabsGone = true;
    keeper.noteChange();
    EXPECT_FALSE(keeper.isTimerRunning());
    keeper.writeNow();
    ASSERT_EQ(recovery::readAll(keeper.folder()).size(), 1u);
    EXPECT_EQ(recovery::readAll(keeper.folder()).front().text, "abc");
}

TEST(Recovery, RecoveredTextIsOneEditOverTheFileEvenWhenItArrivesDuringTheLoad) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        qint64 size; // above the read-at-once limit the file loads in the background
    } cases[] = {{"small.txt", 100}, {"large.txt", 2 * textfile::kReadAtOnceLimit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QByteArray bytes;
        while (bytes.size() < c.size) bytes += "file line\n";
        ASSERT_TRUE(writeAll(path, bytes));
        EditorView view;
        view.show();
        ASSERT_TRUE(editortest::loadFile(view, path));
        const QString recovered = QStringLiteral("recovered ✓\n") + QString::fromUtf8(bytes);
        editortest::putRecoveredText(view, recovered);
        EXPECT_TRUE(view.hasUnsavedText());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, testsupport::kPatienceMs));
        EXPECT_EQ(view.text(), recovered);
        EXPECT_TRUE(view.isDirty());
        view.textView()->undo();
        EXPECT_EQ(view.text(), QString::fromUtf8(bytes));
        EXPECT_FALSE(view.isDirty());
    }
}

TEST(RecoveryStore, TheFilesLookTravelsWithTheRecordAndAnUnreadableOneIsUnknown) {
    QTemporaryDir dir;
    const QString folder = recovery::folderIn(dir.path());
    const QString file = dir.filePath("notes.txt");
    ASSERT_TRUE(writeAll(file, "on disk\n"));
    const std::optional<diskstamp::Stamp> stamp = diskstamp::takeWithContent(file);
    ASSERT_TRUE(stamp);
    ASSERT_TRUE(recovery::write(
        folder, {QStringLiteral("with"), file, QStringLiteral("notes.txt"), QStringLiteral("t"), stamp}));
    const std::vector<recovery::Record> back = recovery::readAll(folder);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_TRUE(back[0].disk);
    // Nanosecond times and inode numbers are beyond a JSON number's exact range: kept whole.
    EXPECT_EQ(back[0].disk->size, stamp->size);
    EXPECT_EQ(back[0].disk->mtimeNs, stamp->mtimeNs);
    EXPECT_EQ(back[0].disk->ctimeNs, stamp->ctimeNs);
    EXPECT_EQ(back[0].disk->inode, stamp->inode);
    EXPECT_EQ(back[0].disk->takenNs, stamp->takenNs);
    EXPECT_EQ(back[0].disk->digest, stamp->digest);

    // Records of earlier versions have no look; one that cannot be read in full is not guessed at.
    const struct {
        const char* name;
        const char* head;
    } unknown[] = {
        {"older", R"({"name":"n","path":"/tmp/f"})"},
        {"number",
         R"({"name":"n","path":"/tmp/f","disk":{"size":8,"mtimeNs":"1","ctimeNs":"1","inode":"1","takenNs":"1","sha256":""}})"},
        {"short-digest",
         R"({"name":"n","path":"/tmp/f","disk":{"size":"8","mtimeNs":"1","ctimeNs":"1","inode":"1","takenNs":"1","sha256":"abcd"}})"},
        {"missing-field", R"({"name":"n","path":"/tmp/f","disk":{"size":"8"}})"},
        {"not-an-object", R"({"name":"n","path":"/tmp/f","disk":"yes"})"},
    };
    for (const auto& c : unknown)
        ASSERT_TRUE(writeAll(QDir(folder).filePath(QString::fromLatin1(c.name) + ".recovery"),
                             QByteArray(c.head) + "\ntext"));
    for (const recovery::Record& r : recovery::readAll(folder)) {
        if (r.id == "with") continue;
        SCOPED_TRACE(r.id.toStdString());
        EXPECT_EQ(r.path, "/tmp/f");
        EXPECT_EQ(r.text, "text");
        EXPECT_FALSE(r.disk);
    }
    EXPECT_EQ(recovery::readAll(folder).size(), 1u + std::size(unknown));
}

TEST(RecoveryKeeper, TypingOnDoesNotPutTheWriteOff) {
    QTemporaryDir dir;
    EditorView view;
    RecoveryKeeper keeper;
    keeper.setFolder(dir.filePath("recovery"));
    keeper.setInterval(100);
    keeper.tabs = [&] { return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, QStringLiteral("t")}}; };
    QObject::connect(view.textView()->document(), &QTextDocument::contentsChanged, &keeper,
                     &RecoveryKeeper::noteChange);
    // A key at every turn of the loop, without a pause: the write still comes.
    QString typed;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            type(view, "x");
            typed += 'x';
            const std::vector<recovery::Record> kept = recovery::readAll(keeper.folder());
            return !kept.empty() && typed.startsWith(kept.front().text) && !kept.front().text.isEmpty();
        },
        testsupport::kPatienceMs));
    // Once the typing stops, the last of it is kept and nothing runs any more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recovery::readAll(keeper.folder()).front().text == typed; },
                                testsupport::kPatienceMs));
    EXPECT_FALSE(keeper.isTimerRunning());
}

TEST(RecoveryKeeper, AFolderThatCannotTakeARecordFallsBackAndWhatFitsNowhereIsNamed) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("state/recovery");
    const QString fallback = dir.filePath("run/recovery");
    // A file where the folder should be stops root too (a read-only home, seen from here).
    const auto block = [&](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(writeAll(path, "in the way"));
    };
    const auto unblock = [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); };
    EditorView view;
    RecoveryKeeper keeper;
    keeper.setFolder(folder);
    keeper.setFallbackFolder(fallback);
    keeper.tabs = [&] { return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, QStringLiteral("draft")}}; };

    block(folder);
    type(view, "one");
    EXPECT_EQ(keeper.writeNow(), RecoveryKeeper::Failure{});
    ASSERT_EQ(recovery::readAll(fallback).size(), 1u);
    EXPECT_EQ(recovery::readAll(fallback).front().text, "one");

    // The folder takes records again: the text moves there.
    unblock(folder);
    type(view, " two");
    EXPECT_EQ(keeper.writeNow(), RecoveryKeeper::Failure{});
    ASSERT_EQ(recovery::readAll(folder).size(), 1u);
    EXPECT_EQ(recovery::readAll(folder).front().text, "one two");
    EXPECT_TRUE(recovery::readAll(fallback).empty());

    // Nowhere to go: the older record stays, and the tab is named.
    block(folder + "-new");
    keeper.setFolder(folder + "-new");
    block(fallback + "-new");
    keeper.setFallbackFolder(fallback + "-new");
    type(view, " three");
    const RecoveryKeeper::Failure failure = keeper.writeNow();
    EXPECT_EQ(failure.names, QStringList{"draft"});
    EXPECT_EQ(failure.folder, folder + "-new");
    EXPECT_FALSE(failure.error.isEmpty());
}

TEST(Recovery, TextPutBackOverAFileChangedSinceAsksBeforeItIsSaved) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    const struct {
        const char* name;
        bool knownLook;     // the record says how the file looked
        const char* onDisk; // what the file holds when the text comes back
        bool asks;
    } cases[] = {
        {"unchanged", true, "on disk\n", false},
        {"changed by another program", true, "pulled in\n", true},
        {"same content, written anew", true, nullptr, false},
        {"a record that does not say", false, "on disk\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll(path, "on disk\n"));
        std::optional<diskstamp::Stamp> look;
        {
            EditorView earlier;
            ASSERT_TRUE(editortest::loadFile(earlier, path));
            look = earlier.diskStampOf(path);
        }
        ASSERT_TRUE(look);
        if (c.onDisk) {
            if (QByteArray(c.onDisk) != "on disk\n") {
                ASSERT_TRUE(writeAll(path, c.onDisk));
            }
        } else {
            ASSERT_TRUE(writeAll(path + ".new", "on disk\n"));
            ASSERT_TRUE(QFile::remove(path) && QFile::rename(path + ".new", path));
        }
        const QByteArray before = readAll(path);
        EditorView view;
        view.show();
        ASSERT_TRUE(editortest::loadFile(view, path));
        editortest::putRecoveredText(view, QStringLiteral("recovered\n"), path,
                                     c.knownLook ? look : std::nullopt);
        bool done = false;
        view.save(path, [&](EditorView::SaveResult, const LocText&) { done = true; });
        if (!c.asks) {
            EXPECT_TRUE(done);
            EXPECT_EQ(readAll(path), "recovered\n");
            continue;
        }
        EXPECT_FALSE(done);
        ASSERT_NE(view.question(), nullptr);
        EXPECT_EQ(view.question()->title(), "File changed on disk");
        EXPECT_EQ(readAll(path), before);
        view.question()->withdraw();
    }
}

// The log of changes follows every way the text changes (typing, deleting, pasted lines,
// replacing a selection, undo and redo, a whole new text): applied to the text as it was when the
// log was last taken, it gives the text as it is.
TEST(Recovery, TheChangeLogFollowsEveryEdit) {
    // Also with a line long enough to be held in pieces: the log counts in the text.
    QString longLine;
    while (longLine.size() < 20000) longLine += QStringLiteral("long ✓ line, ");
    for (const QString& start : {QStringLiteral("first line\nsecond line\nthird ✓ line\n"),
                                 QStringLiteral("first\n") + longLine + QStringLiteral("\nlast\n")}) {
        EditorView view;
        editortest::setText(view, start);
        auto& edit = *view.textView();
        QString shadow = view.text();
        ASSERT_TRUE(view.takeEdits());
        std::srand(7);
        const auto at = [&](int limit) { return limit > 0 ? std::rand() % (limit + 1) : 0; };
        const std::function<void()> steps[] = {
            [&] { QTest::keyClicks(&edit, QStringLiteral("ab")); },
            [&] { QTest::keyClick(&edit, Qt::Key_Return); },
            [&] { QTest::keyClick(&edit, Qt::Key_Backspace); },
            [&] { QTest::keyClick(&edit, Qt::Key_Delete); },
            [&] {
                QTextCursor cursor = edit.textCursor();
                cursor.setPosition(at(edit.document()->characterCount() - 1));
                edit.setTextCursor(cursor);
            },
            [&] {
                QTextCursor cursor = edit.textCursor();
                cursor.setPosition(at(edit.document()->characterCount() - 1));
                cursor.setPosition(at(edit.document()->characterCount() - 1), QTextCursor::KeepAnchor);
                cursor.insertText(QStringLiteral("pasted\nlines ½\n"));
            },
            [&] {
                QTextCursor cursor = edit.textCursor();
                cursor.setPosition(at(edit.document()->characterCount() - 1));
                cursor.setPosition(at(edit.document()->characterCount() - 1), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            },
            [&] { edit.undo(); },
            [&] { edit.redo(); },
            [&] { edit.selectAll(); },
            [&] {
                // To a join between the pieces of the long line, where Backspace and Delete reach over it.
                const auto joined = [](const QTextBlock& b) { return longlines::isJoined(b); };
                QTextBlock block = edit.document()->firstBlock();
                while (block.isValid() && !joined(block)) block = block.next();
                QTextCursor cursor = edit.textCursor();
                cursor.setPosition(block.isValid() ? block.position() - (std::rand() % 2) : 0);
                edit.setTextCursor(cursor);
            },
        };
        for (int round = 0; round < 300; ++round) {
            steps[std::rand() % std::size(steps)]();
            if (round % 7 != 0) continue;
            const std::optional<std::vector<recovery::Edit>> edits = view.takeEdits();
            ASSERT_TRUE(edits) << "round " << round;
            ASSERT_TRUE(recovery::applyEdits(shadow, *edits)) << "round " << round;
            ASSERT_TRUE(shadow == view.text()) << "round " << round;
        }
        if (start.size() > 1000) break; // the load below is asked once
        // A load is no change to log: the whole text is needed.
        QTemporaryDir dir;
        const QString large = dir.filePath("large.txt");
        ASSERT_TRUE(writeAll(large, QByteArray("a line to load\n").repeated(textfile::kReadAtOnceLimit / 8)));
        ASSERT_TRUE(editortest::loadFile(view, large));
        EXPECT_FALSE(view.takeEdits()) << "while it loads";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, testsupport::kPatienceMs));
        EXPECT_FALSE(view.takeEdits()) << "the loaded text is kept whole";
        EXPECT_TRUE(view.takeEdits()) << "and its changes after that";
    }
}

TEST(RecoveryKeeper, ALargeTextIsWrittenWholeOnceAndThenOnlyItsChanges) {
    QTemporaryDir dir;
    EditorView view;
    editortest::setText(view, QStringLiteral("a large text\n"));
    RecoveryKeeper keeper;
    keeper.setFolder(dir.filePath("recovery"));
    keeper.setJournalFrom(8);
    keeper.tabs = [&] { return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, QStringLiteral("t")}}; };
    const QString record = QDir(keeper.folder()).filePath(view.recoveryId() + ".recovery");
    const QString journal = QDir(keeper.folder()).filePath(view.recoveryId() + ".journal");
    const auto kept = [&] {
        const std::vector<recovery::Record> records = recovery::readAll(keeper.folder());
        return records.size() == 1 ? records.front().text
                                   : QStringLiteral("(%1 records)").arg(records.size());
    };

    type(view, "one");
    keeper.writeNow();
    EXPECT_EQ(kept(), "a large text\none");
    EXPECT_FALSE(QFileInfo::exists(journal));
    const QByteArray whole = readAll(record);
    const std::function<void()> changes[] = {
        [&] { type(view, " two"); },
        [&] {
            QTest::keyClick(view.textView(), Qt::Key_Return);
            type(view, "three");
        },
        [&] {
            QTest::keyClick(view.textView(), Qt::Key_Backspace);
            QTest::keyClick(view.textView(), Qt::Key_Backspace);
            type(view, "ee");
        },
    };
    for (const auto& change : changes) {
        change();
        keeper.writeNow();
        EXPECT_EQ(readAll(record), whole) << "the whole text is not written again";
        EXPECT_EQ(kept(), view.text());
    }
    EXPECT_TRUE(QFileInfo::exists(journal));
    EXPECT_EQ(modeOf(journal), 0600u);

    // A journal cut short in its last line still gives every change before it.
    ASSERT_TRUE(writeAll(journal, readAll(journal) + "{\"p\":0,\"r\":1,\"t\":\"cut"));
    EXPECT_EQ(kept(), view.text());

    // A journal grown to the most a record's reader takes (its length made here without its bytes)
    // takes no more: a change past it would never be read back. The text is written whole instead.
    ASSERT_EQ(::truncate(QFile::encodeName(journal).constData(), recovery::kRecordLimit - 8), 0);
    type(view, " four");
    keeper.writeNow();
    EXPECT_LE(QFileInfo(journal).size(), recovery::kRecordLimit);
    EXPECT_EQ(kept(), view.text());

    // A file loaded in its place is written whole when it changes, and the journal of the version
    // before goes.
    ASSERT_TRUE(writeAll(dir.filePath("file.txt"), "replaced"));
    ASSERT_TRUE(editortest::loadFile(view, dir.filePath("file.txt")));
    keeper.writeNow();
    type(view, "!");
    keeper.writeNow();
    EXPECT_EQ(kept(), "replaced!");
    EXPECT_FALSE(QFileInfo::exists(journal));
    // A journal left by another version of the record is not applied.
    ASSERT_TRUE(writeAll(journal, "{\"journal\":\"another\"}\n{\"p\":0,\"r\":8,\"t\":\"wrong\"}\n"));
    EXPECT_EQ(kept(), "replaced!");

    // A FIFO in the journal's place neither holds the write nor takes the text: it is written
    // whole instead.
    ASSERT_TRUE(QFile::remove(journal));
    ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    type(view, "?");
    keeper.writeNow();
    EXPECT_EQ(kept(), "replaced!?");

    keeper.discardOwn();
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_FALSE(QFileInfo::exists(record));
}

TEST(RecoveryEdit, ChangesApplyInOrderAndTheFirstThatDoesNotFitEndsThem) {
    const struct {
        const char* name;
        std::vector<recovery::Edit> edits;
        const char* result;
        bool fits;
    } cases[] = {
        {"typed at the end", {{5, 0, "!"}, {6, 0, "?"}}, "hello!?", true},
        {"far apart, back and forth",
         {{0, 1, "J"}, {5, 0, " world"}, {1, 4, "ava"}, {4, 0, ","}},
         "Java, world",
         true},
        {"deleted all", {{0, 5, ""}}, "", true},
        {"past the end", {{0, 1, "H"}, {6, 0, "x"}, {0, 0, "never"}}, "Hello", false},
        {"removes too much", {{3, 3, ""}}, "hello", false},
        {"negative", {{-1, 0, "x"}}, "hello", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QStringLiteral("hello");
        EXPECT_EQ(recovery::applyEdits(text, c.edits), c.fits);
        EXPECT_EQ(text, QString::fromUtf8(c.result));
    }
}

// A text that grows fast while it is kept (a large paste going in by parts) is written whole only
// each time it has about doubled: its changes between go to the journal. Written whole at every
// full journal instead, a 50 MB paste was rewritten whole a dozen times over, on the window's time.
TEST(RecoveryKeeper, AGrowingTextIsWrittenWholeOnlyEachTimeItHasAboutDoubled) {
    QTemporaryDir dir;
    EditorView view;
    editortest::setText(view, QString(1000, u'a') + u'\n');
    RecoveryKeeper keeper;
    keeper.setFolder(dir.filePath("recovery"));
    keeper.setJournalFrom(8);
    keeper.setJournalLimit(100);
    keeper.tabs = [&] { return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, QStringLiteral("t")}}; };
    const QString record = QDir(keeper.folder()).filePath(view.recoveryId() + ".recovery");
    type(view, "b");
    keeper.writeNow();
    int wholeWrites = 0;
    QByteArray last = readAll(record);
    for (int part = 0; part < 64; ++part) {
        QTextCursor end(view.textView()->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QString(999, QChar(u'c' + part % 20)) + u'\n');
        keeper.writeNow();
        const QByteArray now = readAll(record);
        if (now != last) ++wholeWrites;
        last = now;
    }
    const std::vector<recovery::Record> records = recovery::readAll(keeper.folder());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().text, view.text()) << "every part is kept";
    // From 1 K to 65 K characters: about six doublings.
    EXPECT_LE(wholeWrites, 8);
    EXPECT_GE(wholeWrites, 4) << "the journal does not grow without bound";
}
