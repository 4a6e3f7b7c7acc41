// The built program as the copy an update has just installed: started with "--post-update" while
// its predecessor still holds the lock, it waits for the lock, starts, and removes the backup; ended
// by the session at once, it keeps the update.
#include "UpdaterTestSupport.h"
#include "app/process/SingleInstanceLock.h"
#include "updater/InstallManifest.h"
#include "updater/Installer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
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
