// The built program as the copy an update has just installed: started with "--post-update" while
// its predecessor still holds the lock, it waits for the lock, starts, and removes the backup; ended
// by the session at once, it keeps the update. Started again during a hand-over, it leaves the
// hand-over alone; started after one was cut short, it puts the old version back.
#include "UpdaterTestSupport.h"
#include "app/process/SingleInstanceLock.h"
#include "updater/HandOverRecord.h"
#include "updater/InstallManifest.h"
#include "updater/Installer.h"
#include "updater/ProcessIdentity.h"
#include "updater/UpdateWatcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace updatertest;

namespace {

// The built program in an install of its own, with a backup beside it as an update leaves it, and
// a home, runtime and configuration folder of its own.
struct InstalledProgram {
    QTemporaryDir dir;
    QString root = dir.filePath("opt/dunmar");
    QString backup = dir.filePath("opt/" + kBackupPrefix + "0");
    QString runtime = dir.filePath("run");
    QProcess program;

    InstalledProgram() {
        makeInstall(root, kAppIdentifier, "1.0.0");
        // The program must run from the install itself: its own path decides where it runs from.
        QFile::remove(root + "/Dunmar");
        if (::link(DUNMAR_EXECUTABLE, QFile::encodeName(root + "/Dunmar").constData()) != 0) {
            EXPECT_TRUE(QFile::copy(DUNMAR_EXECUTABLE, root + "/Dunmar"));
        }
        makeInstall(backup, kAppIdentifier, "0.9.0");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(dir.filePath("config/dunmar"));
        // No check of the real service from a test.
        writeFile(dir.filePath("config/dunmar/defaults.json"), "{\"autoCheckUpdates\": false}");
    }
    void start() {
        QProcessEnvironment env;
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PATH", qEnvironmentVariable("PATH"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(root + "/Dunmar", {"--post-update", backup});
        EXPECT_TRUE(program.waitForStarted(10000));
    }
};

} // namespace

TEST(ProgramAfterUpdate, waitsForThePredecessorsLockThenRemovesItsBackup) {
    InstalledProgram p;
    const int predecessorLock = instancelock::acquire(instancelock::lockFilePath(p.runtime.toStdString()));
    ASSERT_GE(predecessorLock, 0);
    p.start();
    ::close(predecessorLock); // the predecessor lets go a moment after starting its successor

    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(p.backup), 30000);
    EXPECT_EQ(p.program.state(), QProcess::Running) << "the new copy took itself for a second instance";
    EXPECT_TRUE(QFileInfo::exists(p.root + "/bundle.json"));

    p.program.terminate();
    ASSERT_TRUE(p.program.waitForFinished(30000));
    EXPECT_EQ(p.program.exitCode(), 0);
}

// A logout's SIGTERM as soon as the new copy runs, before it could count itself up: the copy ends
// as asked and keeps the update, which its watcher then leaves in place.
TEST(ProgramAfterUpdate, aSessionEndInItsFirstMomentsKeepsTheUpdate) {
    InstalledProgram p;
    p.start();
    // Its socket is up once it answers SIGTERM by saving and quitting.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(p.runtime + "/Dunmar.sock"), 30000);
    p.program.terminate();
    ASSERT_TRUE(p.program.waitForFinished(30000));
    EXPECT_EQ(p.program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(p.backup)) << "the way back is gone: the update stays";
    EXPECT_EQ(readInstallManifest(p.root)->version, "1.0.0");
}

// An update killed part way under the old way of swapping left the install half removed beside a
// whole backup: the start puts the backup back, runs the version it put back, and says so.
TEST(ProgramAfterUpdate, aStartFromAnInstallThatIsNotWholePutsTheBackupBackAndRunsIt) {
    InstalledProgram p;
    QDir(p.backup).removeRecursively();
    // Both copies are the built program; what the manifests list tells them apart.
    const QString backup = p.dir.filePath("opt/" + kBackupPrefix + "OLD");
    QDir().mkpath(backup + "/themes");
    ASSERT_EQ(::link(QFile::encodeName(p.root + "/Dunmar").constData(),
                     QFile::encodeName(backup + "/Dunmar").constData()),
              0);
    writeFile(backup + "/themes/prompt.sh", "echo 0.9.0\n");
    writeFile(backup + "/bundle.json",
              manifestJson(kAppIdentifier, "0.9.0", {{"themes/prompt.sh", "echo 0.9.0\n"}}));
    writeFile(p.root + "/bundle.json",
              manifestJson(kAppIdentifier, "1.0.0", {{"themes/prompt.sh", "echo 1.0.0\n"}}));
    QFile::remove(p.root + "/themes/prompt.sh");

    p.program.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env;
    env.insert("HOME", p.dir.filePath("home"));
    env.insert("XDG_RUNTIME_DIR", p.runtime);
    env.insert("XDG_CONFIG_HOME", p.dir.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PATH", qEnvironmentVariable("PATH"));
    p.program.setProcessEnvironment(env);
    p.program.start(p.root + "/Dunmar", {});
    ASSERT_TRUE(p.program.waitForStarted(10000));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += p.program.readAll()).contains("version 0.9.0 was put back"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(p.runtime + "/Dunmar.sock"), 30000);
    EXPECT_EQ(p.program.state(), QProcess::Running);
    EXPECT_EQ(readInstallManifest(p.root)->version, "0.9.0");
    EXPECT_EQ(installFault(p.root), std::nullopt);
    EXPECT_TRUE(entriesStartingWith(p.dir.filePath("opt"), "Dunmar_").isEmpty());
    EXPECT_EQ(QFileInfo("/proc/" + QString::number(p.program.processId()) + "/exe").symLinkTarget(),
              p.root + "/Dunmar")
        << "the version put back runs";

    p.program.terminate();
    ASSERT_TRUE(p.program.waitForFinished(30000));
    EXPECT_EQ(p.program.exitCode(), 0) << (said + p.program.readAll()).toStdString();
}

namespace {

// The environment of a copy of the built program with its own home, runtime and configuration
// folders below `base`: another user, or the same user in another session.
QProcessEnvironment programEnvironment(const QString& base) {
    for (const char* folder : {"home", "run", "config/dunmar"}) QDir().mkpath(base + "/" + folder);
    QFile::setPermissions(base + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No check of the real service from a test.
    writeFile(base + "/config/dunmar/defaults.json", "{\"autoCheckUpdates\": false}");
    QProcessEnvironment env;
    env.insert("HOME", base + "/home");
    env.insert("XDG_RUNTIME_DIR", base + "/run");
    env.insert("XDG_CONFIG_HOME", base + "/config");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PATH", qEnvironmentVariable("PATH"));
    return env;
}

// An install of the built program at `root` whose manifest says `version` (both copies of a test
// are the same program; their manifests tell them apart).
void makeProgramInstall(const QString& root, const QString& version) {
    QDir().mkpath(root + "/themes");
    if (::link(DUNMAR_EXECUTABLE, QFile::encodeName(root + "/Dunmar").constData()) != 0) {
        ASSERT_TRUE(QFile::copy(DUNMAR_EXECUTABLE, root + "/Dunmar"));
    }
    writeFile(root + "/themes/prompt.sh", "echo " + version.toUtf8() + "\n");
    writeFile(root + "/bundle.json", manifestJson(kAppIdentifier, version,
                                                  {{"themes/prompt.sh", "echo " + version.toUtf8() + "\n"}}));
}

} // namespace

// While an update is handed over, the same install started from another session (its own runtime
// folder, so it takes no lock the hand-over holds) leaves the backup and the watcher alone and says
// why; the watcher then still rolls back the new copy that never came up.
TEST(ProgramDuringHandOver, aSecondStartLeavesTheBackupAndTheWatcherAlone) {
    QTemporaryDir dir;
    const QString parent = dir.filePath("opt");
    const QString root = parent + "/dunmar";
    const QString id = "5E1F";
    const QString backup = handOverBackupPath(root, id);
    const QString restarted = dir.filePath("restarted");
    const QString hung = dir.filePath("hung");
    makeProgramInstall(root, "1.2.0");
    // The new copy the watcher starts never comes up; the same install's program is what a second
    // start runs.
    writeFile(root + "/hang.sh", "#!/bin/sh\necho $$ > '" + QFile::encodeName(hung) + "'\nexec sleep 600\n");
    QFile::setPermissions(root + "/hang.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    makeInstall(backup, kAppIdentifier, "1.0.0",
                "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(restarted) + "'\n");
    const QMap<QString, QByteArray> wayBack = snapshot(backup);
    // As the copy that installed the update leaves it: the record names that copy (this test).
    ASSERT_TRUE(writeHandOverRecord(
        root, {id, "dunmar", "1.0.0", "1.2.0", manifestDigest(backup), {}, *processIdentity(::getpid())}));

    QProcess watcher;
    watcher.setProcessChannelMode(QProcess::ForwardedChannels);
    watcher.start(DUNMAR_EXECUTABLE, watcherArguments({root, root + "/hang.sh", backup, "Dunmar", 600000}));
    ASSERT_TRUE(watcher.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(readHandOverRecord(root).record.owner.pid == watcher.processId(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(readFile(hung).trimmed().toInt() > 0, 30000);

    QProcess second;
    second.setProcessEnvironment(programEnvironment(dir.filePath("session2")));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(root + "/Dunmar", {});
    ASSERT_TRUE(second.waitForStarted(10000));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += second.readAll()).contains("An update to 1.2.0 is under way"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath("session2/run/Dunmar.sock")), 30000);
    EXPECT_EQ(second.state(), QProcess::Running) << said.toStdString();
    EXPECT_EQ(snapshot(backup), wayBack) << said.toStdString();
    EXPECT_EQ(watcher.state(), QProcess::Running)
        << "the watcher took the second start for the new copy's word";
    EXPECT_EQ(readHandOverRecord(root).record.owner.pid, watcher.processId());
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(30000));

    // The new copy never came up: once it ends, the watcher puts the old version back.
    ::kill(pid_t(readFile(hung).trimmed().toInt()), SIGKILL);
    ASSERT_TRUE(watcher.waitForFinished(60000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(restarted), 30000);
    EXPECT_EQ(readFile(restarted), "--update-failed\nUpdate to 1.2.0 undone: the new version crashed "
                                   "(Killed)\n--undone-version\n1.2.0\n");
    EXPECT_EQ(readInstallManifest(root)->version, "1.0.0");
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"dunmar"});
}

// A hand-over whose watcher was killed before the new copy came up: the next start, whether the
// user's or the new copy's own as the watcher started it, puts the old version back, runs it, and
// says why in its window.
TEST(ProgramAfterUpdate, aStartAfterItsWatcherWasKilledPutsTheOldVersionBackAndSaysWhy) {
    struct Case {
        const char* name;
        bool asTheNewCopy;
    };
    for (const Case c : {Case{"started by the user", false}, Case{"started as the new copy", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString parent = dir.filePath("opt");
        const QString root = parent + "/dunmar";
        const QString id = "C0DE";
        const QString backup = handOverBackupPath(root, id);
        makeProgramInstall(root, "1.0.0");
        makeProgramInstall(backup, "0.9.0");
        // The watcher, killed.
        QProcess watcher;
        watcher.start("sleep", {"600"});
        ASSERT_TRUE(watcher.waitForStarted(10000));
        const ProcessIdentity gone = *processIdentity(pid_t(watcher.processId()));
        watcher.kill();
        ASSERT_TRUE(watcher.waitForFinished(10000));
        ASSERT_TRUE(
            writeHandOverRecord(root, {id, "dunmar", "0.9.0", "1.0.0", manifestDigest(backup), {}, gone}));

        QProcess program;
        program.setProcessEnvironment(programEnvironment(dir.filePath("session")));
        program.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList arguments = c.asTheNewCopy ? QStringList{"--post-update", backup, "--report-to",
                                                                   handOverVerdictPath(root, id)}
                                                     : QStringList{};
        program.start(root + "/Dunmar", arguments);
        ASSERT_TRUE(program.waitForStarted(10000));
        QByteArray said;
        const QByteArray words = "The update to 1.0.0 was not finished: version 0.9.0 was put back";
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAll()).contains(words), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath("session/run/Dunmar.sock")), 30000);
        EXPECT_EQ(program.state(), QProcess::Running) << said.toStdString();
        EXPECT_EQ(readInstallManifest(root)->version, "0.9.0");
        EXPECT_EQ(installFault(root), std::nullopt);
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"dunmar"});
        // The version put back runs, told what to say in its window, and is no new copy of an update.
        const QList<QByteArray> cmdline =
            readFile("/proc/" + QString::number(program.processId()) + "/cmdline").split('\0');
        EXPECT_TRUE(cmdline.contains("--update-failed")) << said.toStdString();
        EXPECT_TRUE(cmdline.contains(words)) << said.toStdString();
        EXPECT_FALSE(cmdline.contains("--post-update"));
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 0) << (said + program.readAll()).toStdString();
    }
}
