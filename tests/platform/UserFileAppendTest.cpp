// Adding a line to a file the user owns: every byte before it stays, the line ends as the file's
// lines end, and a write that fails half-way leaves the file as it was.
#include "platform/UserFileAppend.h"

#include "support/FullDisk.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Replaces any earlier content with `bytes`; a failed ASSERT_TRUE here ends only this helper, not
// the test that called it.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Holds a read-only descriptor on the directory, the form in which appendLine takes its folder;
// the descriptor is closed when the object goes out of scope.
struct Folder {
    explicit Folder(const QString& path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY)) {}
    ~Folder() { ::close(fd); }
    int fd;
};

} // namespace

TEST(UserFileAppend, TheLineGoesAfterEveryByteThereWithTheFilesOwnLineEnd) {
    QTemporaryDir dir;
    const Folder folder(dir.path());
    struct Case {
        const char* name;
        std::optional<QByteArray> before; // none: no file yet
        QByteArray after;
        userfile::Appended outcome;
    };
    // Worked case "CRLF, no last line end": the file's lines end in "\r\n", so the missing end
    // after "b" is written as "\r\n" before "/new\r\n". The first "already there" case expects a
    // second "/new" because a later line may undo the earlier one.
    const Case cases[] = {
        {"no file", std::nullopt, "/new\n", userfile::Appended::added},
        {"empty", "", "/new\n", userfile::Appended::added},
        {"LF", "a\nb\n", "a\nb\n/new\n", userfile::Appended::added},
        {"CRLF, no last line end", "a\r\nb", "a\r\nb\r\n/new\r\n", userfile::Appended::added},
        {"byte-order mark, Latin-1",
         "\xef\xbb\xbf"
         "caf\xe9\n",
         "\xef\xbb\xbf"
         "caf\xe9\n/new\n",
         userfile::Appended::added},
        {"already there, with a line after it that may undo it", "x\r\n/new\r\n!new\r\n",
         "x\r\n/new\r\n!new\r\n/new\r\n", userfile::Appended::added},
        {"already there", "x\r\n/new\r\n", "x\r\n/new\r\n", userfile::Appended::alreadyThere},
        {"already there as the last line", "x\n/new", "x\n/new", userfile::Appended::alreadyThere},
    };
    // The file is removed before each case, so no case sees what an earlier one wrote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("list");
        QFile::remove(path);
        if (c.before) put(path, *c.before);
        // The limit 1 << 20 is 1048576 bytes, far above every case here, so size never decides the
        // outcome.
        EXPECT_EQ(userfile::appendLine(folder.fd, "list", "/new", 1 << 20), c.outcome);
        EXPECT_EQ(bytesOf(path), c.after);
    }
    // A line that holds a newline of its own is refused with failed.
    EXPECT_EQ(userfile::appendLine(folder.fd, "list", "two\nlines", 1 << 20), userfile::Appended::failed);
}

TEST(UserFileAppend, WhatIsNotAFileItMayAddToIsLeftAlone) {
    QTemporaryDir dir;
    const Folder folder(dir.path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    put(dir.filePath("target"), "precious\n");
    ASSERT_TRUE(QFile::link(dir.filePath("target"), dir.filePath("link")));
    put(dir.filePath("large"), QByteArray(2048, 'x'));
    // The same Problem is reused across the three calls, and each call's kind is checked before
    // the next call overwrites it.
    userfile::Problem problem;
    // A FIFO is not waited on.
    EXPECT_EQ(userfile::appendLine(folder.fd, "fifo", "x", 1 << 20, &problem), userfile::Appended::failed);
    EXPECT_EQ(problem.kind, userfile::Problem::Kind::notAFile);
    EXPECT_EQ(userfile::appendLine(folder.fd, "link", "x", 1 << 20, &problem), userfile::Appended::failed);
    EXPECT_EQ(problem.kind, userfile::Problem::Kind::link);
    // The link is reported with its target path, and the target's unchanged bytes show that
    // nothing was written through the link.
    EXPECT_EQ(problem.linkTarget, QFile::encodeName(dir.filePath("target")));
    EXPECT_EQ(bytesOf(dir.filePath("target")), "precious\n");
    // A 2048-byte file against a 1024-byte limit gives tooLarge, and all 2048 bytes stay.
    EXPECT_EQ(userfile::appendLine(folder.fd, "large", "x", 1024, &problem), userfile::Appended::failed);
    EXPECT_EQ(problem.kind, userfile::Problem::Kind::tooLarge);
    EXPECT_EQ(bytesOf(dir.filePath("large")), QByteArray(2048, 'x'));
}

TEST(UserFileAppend, AWriteThatFailsHalfWayLeavesTheFileAsItWas) {
    FullDisk disk;
    const Folder folder(disk.path());
    // Larger than the 4 KiB a disk without a mount of its own allows (see FullDisk).
    const QByteArray before = QByteArray(4000, 'a') + "\n";
    put(disk.filePath("list"), before);
    // The filled disk makes the 600-byte append fail part-way; after release the same call
    // succeeds and the file is exactly `before` plus the line plus "\n", so the failed attempt
    // left no partial bytes behind.
    disk.fill();
    const QByteArray line(600, 'n');
    EXPECT_EQ(userfile::appendLine(folder.fd, "list", line, 1 << 20), userfile::Appended::failed);
    disk.release();
    EXPECT_EQ(bytesOf(disk.filePath("list")), before);
    EXPECT_EQ(userfile::appendLine(folder.fd, "list", line, 1 << 20), userfile::Appended::added);
    EXPECT_EQ(bytesOf(disk.filePath("list")), before + line + "\n");
}
