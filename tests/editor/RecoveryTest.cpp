// Unsaved text outlives an end the user did not choose: each dirty tab's text is kept in a private
// record while it is unsaved, a saved or closed tab gives its record up, and an earlier run's
// record comes back into a tab as one edit that Undo takes back to the file.
#include "EditorTestSupport.h"
#include "editor/EditorView.h"
#include "editor/RecoveryKeeper.h"
#include "editor/RecoveryStore.h"
#include "support/Waits.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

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
    EXPECT_EQ(named, QStringList({"badjson.recovery", "cut.recovery", "headarray.recovery", "nohead.recovery",
                                  "notutf8.recovery"}))
        << "a FIFO is not even opened";
    for (const auto& [name, bytes] : unreadable) EXPECT_EQ(readAll(QDir(folder).filePath(name)), bytes);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("nohead.recovery")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape.recovery")));
}

TEST(RecoveryKeeper, DirtyTabsAreKeptAndGiveTheirRecordUpWhenSavedOrClosed) {
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    ASSERT_TRUE(writeAll(file, "saved text\n"));
    auto dirty = std::make_unique<EditorView>();
    ASSERT_TRUE(dirty->loadFile(file));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recovery::readAll(keeper.folder()).empty(); }, 10000));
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
        ASSERT_TRUE(view.loadFile(path));
        const QString recovered = QStringLiteral("recovered ✓\n") + QString::fromUtf8(bytes);
        view.putRecoveredText(recovered);
        EXPECT_TRUE(view.hasUnsavedText());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, 20000));
        EXPECT_EQ(view.text(), recovered);
        EXPECT_TRUE(view.isDirty());
        view.textView()->undo();
        EXPECT_EQ(view.text(), QString::fromUtf8(bytes));
        EXPECT_FALSE(view.isDirty());
    }
}
