// The current folder of another process, read from /proc.
#include "platform/ProcessCwd.h"
#include "support/ParkedProcess.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(ProcessCwd, ReadsAnotherProcesssFolder) {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    {
        const testsupport::ParkedProcess parked(QFile::encodeName(folder));
        ASSERT_NE(parked.pid(), 0);
        EXPECT_EQ(cwdForPid(parked.pid()), folder);
    }
    EXPECT_EQ(cwdForPid(::getpid()), QDir::currentPath());
}

namespace {

// A child standing in `folder` until it is killed.
struct ChildIn {
    pid_t pid = -1;
    explicit ChildIn(const QString& folder) {
        const QByteArray bytes = QFile::encodeName(folder);
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            if (::chdir(bytes.constData()) != 0) ::_exit(1);
            const char byte = 1;
            (void)!::write(ready[1], &byte, 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        if (pid > 0 && ::read(ready[0], &byte, 1) != 1) pid = -1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~ChildIn() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

} // namespace

// The kernel names a folder removed under a process with " (deleted)" after its name. That is the
// name of another folder, or of none: a split or a restored tab would start there. The folder is
// the name it had, which a rebuild or a checkout often makes again.
TEST(ProcessCwd, ARemovedFolderIsItsOwnNameNotTheKernelsNote) {
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    const QString removed = root + "/build";
    const QString decoy = removed + " (deleted)";
    const QString named = root + "/old (deleted)";
    ASSERT_TRUE(QDir().mkdir(removed) && QDir().mkdir(decoy) && QDir().mkdir(named));

    const ChildIn inRemoved(removed);
    const ChildIn inNamed(named);
    ASSERT_GT(inRemoved.pid, 0);
    ASSERT_GT(inNamed.pid, 0);
    ASSERT_TRUE(QDir().rmdir(removed));

    EXPECT_EQ(cwdForPid(inRemoved.pid), removed) << "not the folder named like the kernel's note";
    EXPECT_EQ(cwdForPid(inNamed.pid), named) << "a folder that is so named keeps its name";
    ASSERT_TRUE(QDir().rmdir(decoy));
    EXPECT_EQ(cwdForPid(inRemoved.pid), removed) << "nor a folder that is not there";
}

TEST(ProcessCwd, AnUnreadableProcessGivesOurOwnFolderNeverEmptyText) {
    const QString ours = QDir::currentPath();
    for (pid_t pid : {pid_t(0), pid_t(-5), pid_t(999999999)}) EXPECT_EQ(cwdForPid(pid), ours) << pid;

    // A process that has ended and been reaped has no folder any more.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(cwdForPid(child), ours);
    EXPECT_FALSE(cwdForPid(child).isEmpty());
}
