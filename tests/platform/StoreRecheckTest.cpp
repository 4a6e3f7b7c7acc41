// A save replaces the settings file only when the path still holds what the save read. A change put
// there between the read and the replace (through the writer's seam, so that the moment is exact) is
// read and merged again; a link put where a file was is never written through; and a file the
// program did not make, reached through a link that was there at the read, keeps its owner and mode.
#include "platform/AtomicFile.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

struct stat statOf(const QString& path, bool follow = true) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (follow)
        ::stat(name.constData(), &st);
    else
        ::lstat(name.constData(), &st);
    return st;
}

// Puts `other` at `path` in one step, as another program replaces a file.
void renameOver(const QString& path, const std::function<void(const QString&)>& make) {
    const QString aside = path + ".other";
    make(aside);
    ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
}

// Runs `change` once, when the first replace of `path` is about to check what stands there.
void atFirstReplaceOf(const QString& path, std::function<void()> change) {
    auto done = std::make_shared<bool>(false);
    atomicfile::setBeforeReplaceSeam([path, change = std::move(change), done](const QString& at) {
        if (at != path || *done) return;
        *done = true;
        change();
    });
}

class StoreRecheck : public testing::Test {
protected:
    StoreRecheck() { QDir().mkpath(dir.filePath("conf")); }
    ~StoreRecheck() override { atomicfile::setBeforeReplaceSeam({}); }
    QString path() const { return dir.filePath("conf/defaults.json"); }
    QTemporaryDir dir;
};

const QByteArray kFile = "{\n  \"mine\" : 1,\n  \"theirs\" : \"a\"\n}\n";

} // namespace

TEST_F(StoreRecheck, AnotherWritersChangeBetweenReadAndReplaceIsMergedAgain) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> change;
        QByteArray expected;
    };
    const std::vector<Case> cases{
        {"a member added, renamed over the file",
         [](const QString& p) {
             renameOver(p, [](const QString& other) {
                 writeText(other, QByteArray(kFile).replace("\"theirs\"", "\"added\" : true,\n  \"theirs\""));
             });
         },
         "{\n  \"mine\" : 2,\n  \"added\" : true,\n  \"theirs\" : \"a\"\n}\n"},
        // Same size, same file: only its time of change tells.
        {"a member changed in place",
         [](const QString& p) { writeText(p, QByteArray(kFile).replace("\"a\"", "\"b\"")); },
         "{\n  \"mine\" : 2,\n  \"theirs\" : \"b\"\n}\n"},
        {"the file removed", [](const QString& p) { QFile::remove(p); }, "{\n    \"mine\": 2\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeText(path(), kFile));
        Defaults d(path());
        atFirstReplaceOf(path(), [&] { c.change(path()); });
        d.setValue("mine", 2);
        ASSERT_TRUE(d.synchronize());
        EXPECT_EQ(fileText(path()).toStdString(), c.expected.toStdString());
    }
}

// The moment the settings file is a link to another file (another user's, a precious one): the save
// writes nothing through it, leaves the link, and keeps its change for the file's return.
TEST_F(StoreRecheck, ALinkPutWhereTheFileWasIsNeverWrittenThrough) {
    const QString precious = dir.filePath("precious2.txt");
    ASSERT_TRUE(writeText(precious, "precious\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(precious).constData(), 0644), 0);
    ASSERT_TRUE(writeText(path(), kFile));
    Defaults d(path());
    QSignalSpy failed(&d, &Defaults::writeFailed);
    atFirstReplaceOf(path(), [&] {
        renameOver(path(), [&](const QString& other) { ASSERT_TRUE(QFile::link(precious, other)); });
    });
    d.setValue("mine", 2);
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(fileText(precious), "precious\n");
    EXPECT_EQ(statOf(precious).st_mode & 07777, 0644u);
    EXPECT_TRUE(S_ISLNK(statOf(path(), false).st_mode)) << "the link is not ours to remove";
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed[0][0].toString().contains("link")) << failed[0][0].toString().toStdString();

    // A copy comes back in the link's place: the change is saved into it.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(writeText(path(), kFile));
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(fileText(path()), QByteArray(kFile).replace("\"mine\" : 1", "\"mine\" : 2"));
    EXPECT_EQ(fileText(precious), "precious\n");
}

// A settings file that is a link when it is read is written through, into the file it leads to,
// which keeps its owner and mode: the program made neither. Running as root, another user's file
// stays theirs and readable by them. So does the user's own file, named by the path.
TEST_F(StoreRecheck, AFileReachedThroughALinkKeepsItsOwnerAndMode) {
    const QString target = dir.filePath("dotfiles/defaults.json");
    QDir().mkpath(dir.filePath("dotfiles"));
    ASSERT_TRUE(writeText(target, kFile));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 1234, 1234), 0);
    }
    ASSERT_TRUE(QFile::link(target, path()));
    {
        Defaults d(path());
        d.setValue("mine", 2);
        ASSERT_TRUE(d.synchronize());
    }
    EXPECT_TRUE(S_ISLNK(statOf(path(), false).st_mode));
    EXPECT_EQ(fileText(target), QByteArray(kFile).replace("\"mine\" : 1", "\"mine\" : 2"));
    EXPECT_EQ(statOf(target).st_mode & 07777, 0644u);
    EXPECT_EQ(statOf(target).st_uid, root ? 1234u : ::geteuid());
    EXPECT_EQ(statOf(target).st_gid, root ? 1234u : ::getegid());

    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(writeText(path(), kFile));
    {
        Defaults d(path());
        // Given while the program runs (a load makes an earlier run's file private).
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
        d.setValue("mine", 3);
        ASSERT_TRUE(d.synchronize());
    }
    EXPECT_EQ(statOf(path()).st_mode & 07777, 0644u) << "the user's own file keeps the mode they gave it";
}
