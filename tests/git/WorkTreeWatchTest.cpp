// The work tree's watch on a real tree with the kernel's own notices: what counts as a change,
// what does not (reading, git's own folder), folders made after the watch began, the bound on the
// folders watched, and a stopped watch.
#include "git/WorkTreeWatch.h"

#include "GitTestSupport.h"
#include "platform/NativePath.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using gittest::waitFor;

namespace {

class WorkTreeWatchTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree.isValid());
        root = QDir(tree.path()).canonicalPath();
        ASSERT_TRUE(QDir(root).mkpath(".git/objects"));
        ASSERT_TRUE(QDir(root).mkpath("src/deep"));
        write("README", "hello\n");
        write("src/deep/file.txt", "text\n");
        watch.onChanged = [this] { ++changes; };
        watch.onReady = [this] { ready = true; };
        watch.watch(root);
        ASSERT_TRUE(waitFor([this] { return ready; }));
    }

    void write(const QString& name, const QByteArray& bytes) {
        QFile file(root + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Whether `change` is reported: the kernel queues its notice before the call returns, so what
    // is queued once it returned is all there is.
    bool reported(const std::function<void()>& change) {
        changes = 0;
        change();
        testsupport::drainEvents();
        return changes > 0;
    }

    QTemporaryDir tree;
    QString root;
    WorkTreeWatch watch;
    int changes = 0;
    bool ready = false;
};

TEST_F(WorkTreeWatchTest, ReportsChangesAnywhereInTheTreeButNotReadsOrGitsOwnWrites) {
    EXPECT_EQ(watch.topLevel(), root);
    EXPECT_EQ(watch.watchedFolders(), 3) << "the top, src and src/deep; .git left out";
    const struct {
        const char* name;
        std::function<void()> change;
        bool counts;
    } cases[] = {
        {"a new file", [this] { write("new.txt", "x"); }, true},
        {"a file rewritten deep down", [this] { write("src/deep/file.txt", "changed\n"); }, true},
        {"a file renamed", [this] { QFile::rename(root + "/README", root + "/README.md"); }, true},
        {"a mode changed",
         [this] {
             QFile::setPermissions(root + "/new.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         true},
        {"a file removed", [this] { QFile::remove(root + "/new.txt"); }, true},
        {"a folder made", [this] { QDir(root).mkdir("made"); }, true},
        {"a file read",
         [this] {
             QFile file(root + "/src/deep/file.txt");
             if (file.open(QIODevice::ReadOnly)) file.readAll();
         },
         false},
        {"git writing its own files", [this] { write(".git/objects/pack", "pack"); }, false},
    };
    for (const auto& c : cases) EXPECT_EQ(reported(c.change), c.counts) << c.name;

    // The folder made after the watch began is watched from then on, and so is one moved in with
    // folders already inside it.
    EXPECT_TRUE(reported([this] { write("made/inside.txt", "x"); }));
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(outside.path()).mkpath("copied/sub"));
    EXPECT_TRUE(reported([&] { QDir().rename(outside.path() + "/copied", root + "/copied"); }));
    EXPECT_TRUE(reported([this] { write("copied/sub/file", "x"); }));
}

TEST_F(WorkTreeWatchTest, AStoppedWatchReportsNothingAndTheSameTreeIsWatchedOnce) {
    const int folders = watch.watchedFolders();
    watch.watch(root);
    EXPECT_EQ(watch.watchedFolders(), folders) << "the same top level again changes nothing";
    watch.stop();
    EXPECT_EQ(watch.watchedFolders(), 0);
    EXPECT_TRUE(watch.topLevel().isEmpty());
    EXPECT_FALSE(reported([this] { write("after-stop.txt", "x"); }));
}

// Folders named with bytes that are not UTF-8, the top one among them: each is watched, so a change
// in one is seen, and so is one in such a folder made after the watch began.
TEST(WorkTreeWatchBytes, FoldersWhoseNamesAreNotUtf8AreWatched) {
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QByteArray top = QFile::encodeName(QDir(tree.path()).canonicalPath()) + "/repo\xff";
    const QByteArray sub = top + "/sub\xe9";
    const QByteArray deep = sub + "/deep\x80";
    const QByteArray made = top + "/made\xfe";
    // QTemporaryDir reads names as UTF-8 text and cannot remove these itself.
    const auto removed = qScopeGuard([&] {
        for (const QByteArray& file : {deep + "/f", made + "/f"}) ::unlink(file.constData());
        for (const QByteArray& folder : {deep, made, sub, top}) ::rmdir(folder.constData());
    });
    for (const QByteArray& folder : {top, sub, deep}) ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);

    WorkTreeWatch watch;
    int changes = 0;
    bool ready = false;
    watch.onChanged = [&] { ++changes; };
    watch.onReady = [&] { ready = true; };
    watch.watch(nativepath::decode(top));
    ASSERT_TRUE(waitFor([&] { return ready; }));
    EXPECT_EQ(watch.watchedFolders(), 3);
    const auto reported = [&](const QByteArray& file) {
        changes = 0;
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        ::close(fd);
        testsupport::drainEvents();
        return changes > 0;
    };
    EXPECT_TRUE(reported(deep + "/f")) << "a file made deep in them";
    ASSERT_EQ(::mkdir(made.constData(), 0700), 0);
    testsupport::drainEvents();
    EXPECT_TRUE(reported(made + "/f")) << "a file made in a folder made since";
}

TEST(WorkTreeWatchBound, ATreeOfMoreFoldersThanTheBoundIsWatchedInItsFirstOnes) {
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    for (int i = 0; i < WorkTreeWatch::kMaxFolders + 40; ++i)
        ASSERT_TRUE(QDir(tree.path()).mkpath(QStringLiteral("d%1").arg(i)));
    WorkTreeWatch watch;
    bool ready = false;
    watch.onReady = [&] { ready = true; };
    watch.watch(tree.path());
    ASSERT_TRUE(waitFor([&] { return ready; }, 30000));
    EXPECT_EQ(watch.watchedFolders(), WorkTreeWatch::kMaxFolders);
}

} // namespace
