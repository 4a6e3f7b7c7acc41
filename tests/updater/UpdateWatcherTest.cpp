// The watcher of an update's hand-over, as the built program runs it: it starts the new copy, and
// unless that copy says in its verdict file that it came up, it puts the old install back and starts
// the old copy again with the reason.
#include "updater/UpdateWatcher.h"

#include "UpdaterTestSupport.h"
#include "updater/Installer.h"

#include <QDir>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

using namespace updatertest;

namespace {

// How a new copy says it came up: its word written in full, then linked to the verdict's name
// ("--report-to"), which fails when a verdict is there already.
const QByteArray kReport = "verdict=\"$4\"\nreport() { printf 'up\\n' > \"$verdict.part\" && ln "
                           "\"$verdict.part\" \"$verdict\" 2>/dev/null; "
                           "rm -f \"$verdict.part\"; }\n";

} // namespace

TEST(UpdateWatcher, rollsBackEveryWayANewCopyFailsAndNotOneThatReported) {
    struct Case {
        const char* name;
        QByteArray newCopy;
        bool rolledBack;
        QString reason;
    };
    const Case cases[] = {
        {"exits", "#!/bin/sh\nexit 3\n", true, "exited (status 3)"},
        {"crashes", "#!/bin/sh\nkill -SEGV $$\n", true, "crashed (Segmentation fault)"},
        {"cannot run", "#!/nonexistent/interpreter\n", true, "could not be started"},
        {"hangs", "#!/bin/sh\nexec sleep 600\n", true, "did not come up within 2 s"},
        // Told to end once the watcher has given up, it would take the backup for the user's Quit.
        {"hangs, then keeps the update when told to end",
         "#!/bin/sh\n" + kReport + "trap 'report; exit 0' TERM\nwhile :; do sleep 0.1; done\n", true,
         "did not come up within 2 s"},
        {"reports and ends",
         "#!/bin/sh\n" + kReport + "[ \"$3\" = --report-to ] && report\nexit 0\n",
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString root = dir.filePath("opt/dunmar");
        const QString backup = dir.filePath("opt/" + kBackupPrefix + "A");
        const QString restarted = dir.filePath("restarted");
        makeInstall(root, kAppIdentifier, "1.2.0", c.newCopy);
        makeInstall(backup, kAppIdentifier, "1.0.0",
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(restarted) + "'\n");
        const QMap<QString, QByteArray> old = snapshot(backup);

        QProcess watcher;
        watcher.setProcessChannelMode(QProcess::ForwardedChannels);
        watcher.start(DUNMAR_EXECUTABLE, watcherArguments({root, root + "/Dunmar", backup, "Dunmar", 2000}));
        ASSERT_TRUE(watcher.waitForFinished(30000));
        EXPECT_EQ(watcher.exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(backup));
        if (c.rolledBack) {
            EXPECT_EQ(snapshot(root), old);
            EXPECT_EQ(QString::fromUtf8(readFile(restarted)),
                      "--update-failed\nUpdate to 1.2.0 undone: the new version " + c.reason +
                          "\n--undone-version\n1.2.0\n");
        } else {
            EXPECT_EQ(readInstallManifest(root)->version, "1.2.0");
            EXPECT_FALSE(QFileInfo::exists(restarted));
        }
        EXPECT_EQ(QDir(dir.filePath("opt")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"dunmar"});
    }
}

// A new copy that hangs is given up, and with it everything it started: its children, one in a
// session of its own, one let go to the watcher, one that ignores the polite signals.
TEST(UpdateWatcher, theChildrenOfAGivenUpCopyEndWithIt) {
    QTemporaryDir dir;
    const QString root = dir.filePath("opt/dunmar");
    const QString backup = dir.filePath("opt/" + kBackupPrefix + "A");
    const QString pids = dir.filePath("pids");
    const QByteArray child = "sh -c 'echo $$ >> \"$0\"; exec sleep 600' \"$p\"";
    makeInstall(
        root, kAppIdentifier, "1.2.0",
        "#!/bin/sh\np='" + QFile::encodeName(pids) + "'\n" + child + " &\nsetsid " + child + " &\n( " +
            child + " & )\n" +
            "sh -c 'trap \"\" HUP TERM; echo $$ >> \"$0\"; exec sleep 600' \"$p\" &\nexec sleep 600\n");
    makeInstall(backup, kAppIdentifier, "1.0.0", "#!/bin/sh\nexit 0\n");

    QProcess watcher;
    watcher.setProcessChannelMode(QProcess::ForwardedChannels);
    watcher.start(DUNMAR_EXECUTABLE, watcherArguments({root, root + "/Dunmar", backup, "Dunmar", 2000}));
    ASSERT_TRUE(watcher.waitForFinished(60000));
    EXPECT_EQ(readInstallManifest(root)->version, "1.0.0");
    const QList<QByteArray> started = readFile(pids).trimmed().split('\n');
    EXPECT_EQ(started.size(), 4);
    for (const QByteArray& line : started) {
        const pid_t pid = line.toInt();
        ASSERT_GT(pid, 1);
        const bool gone = ::kill(pid, 0) != 0 && errno == ESRCH;
        EXPECT_TRUE(gone) << "process " << pid << " outlived the copy that started it";
        if (!gone) ::kill(pid, SIGKILL);
    }
}
