// Hot reload: the watcher of a file or a folder on its own, and the connected tab reloading in a real
// headless Chromium when its file is saved in place or by rename, or its folder changes.
#include "ConnectedSidebar.h"
#include "support/Waits.h"
#include "webpicker/HotReloadWatcher.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

// Truncate empties an existing file, and the QFile closes when it leaves scope. An ASSERT in a
// void helper returns only from this helper, so the calling test goes on after a failed open.
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

// As most editors save: a new file renamed over the old one.
void saveByRename(const QString& path, const QByteArray& content) {
    write(path + ".tmp", content);
    // rename replaces the target in one step and gives the path a new file, so the watcher must
    // follow the name rather than the old file. It returns 0 on success.
    ASSERT_EQ(::rename(QFile::encodeName(path + ".tmp").constData(), QFile::encodeName(path).constData()), 0);
}

// a/b/c/deep is at depth 4, a/b/near at depth 3.
void makeTree(const QString& root) {
    QDir(root).mkpath("a/b/c");
    write(root + "/a/b/near", "1");
    write(root + "/a/b/c/deep", "1");
    // A dot file at the top lies at depth 1 and must still be scanned.
    write(root + "/.hidden", "1");
}

} // namespace

TEST(HotReloadWatcher, ScansToDepthThreeAndDropsStaleScans) {
    QTemporaryDir dir;
    makeTree(dir.path());
    // Depths here are a 1, a/b 2, a/b/c and a/b/near 3, a/b/c/deep 4. Everything but deep lies
    // within depth three, and that also holds for the directories themselves.
    const HotReloadWatcher::Snapshot snapshot = HotReloadWatcher::scanMtimes(dir.path());
    EXPECT_TRUE(snapshot.contains(dir.filePath("a/b/near")));
    EXPECT_TRUE(snapshot.contains(dir.filePath("a/b/c")));
    EXPECT_TRUE(snapshot.contains(dir.filePath(".hidden")));
    EXPECT_FALSE(snapshot.contains(dir.filePath("a/b/c/deep")));
    EXPECT_EQ(snapshot.size(), 5);

    // A scan that ends after its watch was stopped changes nothing and reports nothing.
    HotReloadWatcher watcher;
    int changes = 0;
    watcher.onChange = [&] { ++changes; };
    // A 1 ms interval starts a scan almost at once, so the wait below can catch one while it runs.
    watcher.setPollIntervalMs(1);
    watcher.watchFolder(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.isScanRunning(); }, testsupport::kPatienceMs));
    // Stopping while the scan is still running is the case under test: its result arrives after
    // the watch has ended.
    watcher.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.isScanRunning(); }, testsupport::kPatienceMs));
    EXPECT_EQ(changes, 0);
    // The late scan must not fill the snapshot either, not just stay silent.
    EXPECT_TRUE(watcher.snapshot().isEmpty());
}

TEST(HotReloadWatcher, FollowsAFileReplacedByRenameAndReportsALostOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("page.html");
    write(path, "1");
    HotReloadWatcher watcher;
    int changes = 0, lost = 0;
    watcher.onChange = [&] { ++changes; };
    watcher.onFileLost = [&] { ++lost; };
    watcher.setReplaceWaitMs(200);
    ASSERT_TRUE(watcher.watchFile(path));
    // The first change proves the rename was noticed, and the write after it proves the watch
    // moved to the new file.
    saveByRename(path, "2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes >= 1; }, testsupport::kPatienceMs));
    // Still watching the new file.
    write(path, "3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes >= 2; }, testsupport::kPatienceMs));
    // A removal with nothing put in its place ends the file watch and calls onFileLost once.
    QFile::remove(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost == 1; }, testsupport::kPatienceMs));
    EXPECT_FALSE(watcher.isWatchingFile());
    // A path that does not exist cannot be watched, and watchFile says so by returning false.
    EXPECT_FALSE(watcher.watchFile(dir.filePath("missing.html")));
}

using HotReload = testsupport::ConnectedSidebarTest;

TEST_F(HotReload, ReloadsTheTabForItsFileAndForItsFolder) {
    pages().addPage("/project", "<!doctype html><title>project</title>");
    connectTo("/project");
    // performance.timeOrigin is new for each loaded document, so a changed value proves a reload
    // rather than a title changed in place.
    auto timeOrigin = [&] { return eval("performance.timeOrigin").toDouble(); };

    // A page opened from a file: that file is watched.
    QTemporaryDir files;
    const QString path = files.filePath("my page.html");
    write(path, "<!doctype html><title>file</title>");
    // FullyEncoded turns the blank in "my page.html" into %20 in the file URL.
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    sidebar->connection().cdp().cdpCommand("Page.navigate", {{"url", url}},
                                           [](std::optional<QJsonObject>) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return eval("document.title").toString() == "file"; },
                                testsupport::kPatienceMs));
    ui(*sidebar).hotReloadButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui(*sidebar).watchStatusLabel()->text() == "● my page.html"; },
                                testsupport::kPatienceMs));
    // A page from a file needs no folder, so the folder chooser stays hidden.
    EXPECT_TRUE(ui(*sidebar).watchFolderButton()->isHidden());

    double before = timeOrigin();
    write(path, "<!doctype html><title>saved</title>");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return timeOrigin() != before && eval("document.title") == QJsonValue("saved"); },
        testsupport::kPatienceMs));
    // Right after the reload the label shows "↺ reloaded" for a while, then returns to the watched
    // file's name.
    EXPECT_EQ(ui(*sidebar).watchStatusLabel()->text(), "↺ reloaded");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui(*sidebar).watchStatusLabel()->text() == "● my page.html"; },
                                testsupport::kPatienceMs));

    before = timeOrigin();
    saveByRename(path, "<!doctype html><title>renamed</title>");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return timeOrigin() != before && eval("document.title") == QJsonValue("renamed"); },
        testsupport::kPatienceMs));
    before = timeOrigin();
    write(path, "<!doctype html><title>again</title>");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return timeOrigin() != before && eval("document.title") == QJsonValue("again"); },
        testsupport::kPatienceMs));

    // Off stops the watch at once.
    ui(*sidebar).hotReloadButton()->click();
    // Turning off is synchronous: the watch has ended before any event is processed.
    EXPECT_FALSE(sidebar->hotReload().watcher().isWatchingFile());

    // A served page: the stored project folder is polled, to depth 3.
    QTemporaryDir project;
    makeTree(project.path());
    // The folder is stored before the page is opened and the button pressed, so turning on finds
    // it.
    defaults->setValue("webPickerWatchFolder", project.path());
    open("/project");
    sidebar->hotReload().watcher().setPollIntervalMs(50);
    ui(*sidebar).hotReloadButton()->click();
    const QString folderName = QDir(project.path()).dirName();
    // "5 files" is the same count of entries within depth three that the scan test finds in this
    // tree.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ui(*sidebar).watchStatusLabel()->text() == "● 5 files in " + folderName; },
        testsupport::kPatienceMs))
        << ui(*sidebar).watchStatusLabel()->text().toStdString();
    EXPECT_FALSE(ui(*sidebar).watchFolderButton()->isHidden());

    before = timeOrigin();
    write(project.filePath("a/b/c/deep"), "changed at depth 4");
    const quint64 scans = sidebar->hotReload().watcher().scansCompleted();
    // Two completed scans are awaited because the scan running at the write may have read the tree
    // before it. The second scan surely started after the write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->hotReload().watcher().scansCompleted() >= scans + 2; },
                                testsupport::kPatienceMs));
    EXPECT_EQ(timeOrigin(), before) << "a change at depth 4 does not reload";

    write(project.filePath("a/b/near"), "changed at depth 3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeOrigin() != before; }, testsupport::kPatienceMs));

    // Without a usable folder the row waits for one.
    ui(*sidebar).hotReloadButton()->click();
    // The watch is turned off first, then on again with a folder that does not exist.
    defaults->setValue("webPickerWatchFolder", project.filePath("gone"));
    ui(*sidebar).hotReloadButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !ui(*sidebar).watchRow()->isHidden() && !ui(*sidebar).watchFolderButton()->isHidden() &&
                   !sidebar->hotReload().watcher().isWatchingFolder();
        },
        testsupport::kPatienceMs));
}
