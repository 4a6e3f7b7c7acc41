#include "platform/AtomicFile.h"

#include "platform/Defaults.h"
#include "support/FullDisk.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A document larger than the 4 KiB a failing write used to leave behind.
QByteArray document(char fill) {
    return QByteArray(5800, fill);
}
} // namespace

TEST(AtomicFileTest, AFullDiskKeepsTheOldFileAndSaysWhy) {
    FullDisk disk;
    const QString path = disk.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(atomicfile::write(path, QByteArray("old content\n")));

    disk.fill();
    QString error;
    EXPECT_FALSE(atomicfile::write(path, document('n'), &error)) << "a short write reported as success";
    // What happened, in the system's words: not Qt's "Unknown error".
    const QString expected = QString::fromLocal8Bit(std::strerror(disk.isRealFileSystem() ? ENOSPC : EFBIG));
    EXPECT_EQ(error, expected);
    disk.release();

    EXPECT_EQ(readAll(path), QByteArray("old content\n"));
    EXPECT_EQ(disk.files(), QStringList{"notes.txt"}) << "a temporary file was left behind";
    ASSERT_TRUE(atomicfile::write(path, document('n')));
    EXPECT_EQ(readAll(path), document('n'));
}

TEST(AtomicFileTest, TheSettingsStoreKeepsItsFileAndItsChangesOnAFullDisk) {
    FullDisk disk;
    const QString path = disk.filePath(QStringLiteral("defaults.json"));
    Defaults d(path);
    d.setValue(QStringLiteral("sessionTabs"), QVariantList{QVariantMap{{"shell", "/bin/bash"}}});
    ASSERT_TRUE(d.synchronize());
    const QByteArray before = readAll(path);

    QSignalSpy failures(&d, &Defaults::writeFailed);
    disk.fill();
    d.setValue(QStringLiteral("big"), QString(QByteArray(6000, 'b')));
    EXPECT_FALSE(d.synchronize());
    d.setValue(QStringLiteral("more"), 1);
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(failures.count(), 1) << "the user is told once per run of failures";
    EXPECT_EQ(readAll(path), before) << "the old file was replaced by a truncated one";

    disk.release();
    ASSERT_TRUE(d.synchronize()) << "the changes were not kept for the next write";
    Defaults reread(path);
    EXPECT_EQ(reread.string(QStringLiteral("big")).size(), 6000);
    EXPECT_EQ(reread.integer(QStringLiteral("more")), 1);
    EXPECT_EQ(reread.array(QStringLiteral("sessionTabs")).size(), 1);
}

TEST(AtomicFileTest, TheReplacementKeepsTheFilesModeOwnerAndGroup) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.txt");
    const auto statOf = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st;
    };
    // Read-only files only root can replace; the others anyone can.
    std::vector<unsigned> modes{0640, 0600, 0755, 0604};
    if (::geteuid() == 0) modes.insert(modes.end(), {0444, 0400, 04755});
    for (const unsigned mode : modes) {
        SCOPED_TRACE(mode);
        QFile::remove(path);
        ASSERT_TRUE(atomicfile::write(path, QByteArray("old\n")));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        ASSERT_TRUE(atomicfile::write(path, QByteArray("new\n")));
        EXPECT_EQ(readAll(path), "new\n");
        EXPECT_EQ(statOf().st_mode & 07777, mode);
    }
    if (::geteuid() != 0) return;
    // Root saving someone else's file leaves it theirs.
    QFile::remove(path);
    ASSERT_TRUE(atomicfile::write(path, QByteArray("old\n")));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 1234, 5678), 0);
    ASSERT_TRUE(atomicfile::write(path, QByteArray("new\n")));
    EXPECT_EQ(statOf().st_uid, 1234u);
    EXPECT_EQ(statOf().st_gid, 5678u);
}

// The writers that replace a file without reading it first (the unsaved-text records, the editor's
// saves) go through the same door: a link put in the file's place while the new file is written is
// never followed, and a link that was there when the write began still is, to the file it led to.
TEST(AtomicFileTest, APlainWriteGoesTheWayThePathWentWhenItBegan) {
    QTemporaryDir dir;
    const QString path = dir.filePath("record.txt");
    const QString precious = dir.filePath("precious.txt");
    ASSERT_TRUE(atomicfile::write(precious, QByteArray("precious\n")));
    ASSERT_TRUE(atomicfile::write(path, QByteArray("old\n")));
    bool swapped = false;
    atomicfile::setBeforeReplaceSeam([&](const QString& at) {
        if (at != path || swapped) return;
        swapped = true;
        ASSERT_TRUE(QFile::link(precious, path + ".link"));
        ASSERT_EQ(
            ::rename(QFile::encodeName(path + ".link").constData(), QFile::encodeName(path).constData()), 0);
    });
    QString error;
    EXPECT_FALSE(atomicfile::write(path, QByteArray("new\n"), &error));
    atomicfile::setBeforeReplaceSeam({});
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(error.contains("link")) << error.toStdString();
    EXPECT_EQ(readAll(precious), "precious\n");
    EXPECT_EQ(QFileInfo(path).symLinkTarget(), precious);

    // Now a link when the write begins: written through, into the file it leads to.
    ASSERT_TRUE(atomicfile::write(path, QByteArray("through\n")));
    EXPECT_EQ(readAll(precious), "through\n");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}
