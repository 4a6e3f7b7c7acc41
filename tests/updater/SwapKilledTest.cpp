// An update killed at any step (a logout, a power loss, the out-of-memory killer) leaves a whole
// install: the swap and the rollback are run in a child process that is killed (SIGKILL) right
// before each of their steps in turn, and after each kill a start resolves what was left and must
// find the install whole, old or new, with nothing left beside it.
#include "UpdaterTestSupport.h"
#include "updater/InstallLeftovers.h"
#include "updater/InstallSteps.h"
#include "updater/Installer.h"

#include <QDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace updatertest;

namespace {

// Runs `work` in a child process that is killed right before its step number `at` (counted from
// 1); whether the kill came (else the work ran to its end).
bool killedAtStep(int at, const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        int step = 0;
        installsteps::setSeam([&step, at](const char*, const QString&) {
            if (++step == at) ::raise(SIGKILL);
        });
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the work failed without a kill";
    return false;
}

struct SwapFixture {
    QTemporaryDir temp;
    QTemporaryDir parentDir;
    QString parent = parentDir.path();
    QString root = parent + "/dunmar";
    QString archive = temp.filePath("Dunmar_update_test.tar.gz");

    SwapFixture() {
        makeInstall(root, kAppIdentifier, "1.0.0");
        writeTarGz(archive, installEntries("dunmar-1.2.0", kAppIdentifier, "1.2.0", "#!/bin/sh\necho new\n"));
    }
    InstallRequest request() const {
        return {archive, sign(archive), signingKey().publicKey, root, kAppIdentifier, "v1.2.0"};
    }
    // What a start finds after the leftovers are resolved: the version of a whole install.
    QString startFinds() const {
        resolveInstallLeftovers(root, std::nullopt);
        EXPECT_EQ(installFault(root), std::nullopt);
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"dunmar"});
        const std::optional<InstallManifest> manifest = readInstallManifest(root);
        return manifest ? manifest->version : QString();
    }
};

} // namespace

TEST(UpdateKilled, atEveryStepOfTheSwapAStartFindsAWholeInstall) {
    QStringList found;
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        SwapFixture f;
        const InstallRequest request = f.request();
        const bool killed =
            killedAtStep(at, [&] { return std::holds_alternative<InstalledUpdate>(installUpdate(request)); });
        found << f.startFinds();
        if (!killed) break;
        ASSERT_LT(at, 100) << "the swap never ends";
    }
    EXPECT_EQ(found.first(), "1.0.0") << "killed before its first step, the update did not happen";
    EXPECT_EQ(found.last(), "1.2.0") << "not killed, the update happened";
    EXPECT_TRUE(found.contains("1.2.0") && found.size() > 2) << found.join(" ").toStdString();
}

TEST(UpdateKilled, atEveryStepOfTheRollbackAStartFindsAWholeInstall) {
    QStringList found;
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        SwapFixture f;
        const auto result = installUpdate(f.request());
        ASSERT_TRUE(std::holds_alternative<InstalledUpdate>(result));
        const InstalledUpdate installed = std::get<InstalledUpdate>(result);
        const bool killed = killedAtStep(at, [&] { return !rollBackUpdate(installed); });
        found << f.startFinds();
        if (!killed) break;
        ASSERT_LT(at, 100) << "the rollback never ends";
    }
    EXPECT_EQ(found.last(), "1.0.0") << "not killed, the old version is back";
    EXPECT_GT(found.size(), 2);
}

// What earlier kills left (the two renames of the past, a removal cut short), met by a start.
TEST(UpdateLeftovers, aStartPutsBackAWholeBackupWhereTheInstallIsNotWholeAndRemovesTheRest) {
    struct Case {
        const char* name;
        std::function<void(const QString& parent, const QString& root)> leave;
        QString version; // what the start must find
        bool restored;
        bool whole;
        QStringList left; // what stays beside the install
    };
    const auto backup = [](const QString& parent, const QString& version, const char* name = "A") {
        makeInstall(parent + "/" + kBackupPrefix + name, kAppIdentifier, version);
    };
    const std::vector<Case> cases{
        {"a rollback cut short: the new version half removed",
         [&](const QString& parent, const QString& root) {
             QFile::remove(root + "/themes/prompt.sh");
             backup(parent, "1.0.0");
         },
         "1.0.0",
         true,
         true,
         {}},
        {"only the executable left of the new version",
         [&](const QString& parent, const QString& root) {
             QFile::remove(root + "/bundle.json");
             QDir(root + "/themes").removeRecursively();
             backup(parent, "1.0.0");
         },
         "1.0.0",
         true,
         true,
         {}},
        {"a damaged file and two backups: the whole one goes back",
         [&](const QString& parent, const QString& root) {
             writeFile(root + "/themes/prompt.sh", "rm -rf ~\n");
             backup(parent, "1.0.0", "A");
             backup(parent, "0.9.0", "B");
             QFile::remove(parent + "/" + kBackupPrefix + "B/Dunmar");
         },
         "1.0.0",
         true,
         true,
         {}},
        {"a whole install: the backup, the extraction and a removal cut short go",
         [&](const QString& parent, const QString&) {
             backup(parent, "1.0.0");
             makeInstall(parent + "/" + kExtractPrefix + "X/dunmar", kAppIdentifier, "1.3.0");
             QDir().mkpath(parent + "/" + kDiscardPrefix + "Y/themes");
             makeInstall(parent + "/" + kRollbackPrefix + "Z", kAppIdentifier, "1.0.0");
         },
         "1.2.0",
         false,
         true,
         {}},
        {"not whole and no whole backup: said, and the backup kept",
         [&](const QString& parent, const QString& root) {
             QFile::remove(root + "/themes/prompt.sh");
             backup(parent, "1.0.0");
             QFile::remove(parent + "/" + kBackupPrefix + "A/bundle.json");
             QDir().mkpath(parent + "/" + kExtractPrefix + "X");
         },
         "1.2.0",
         false,
         false,
         {kBackupPrefix + "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString parent = dir.path();
        const QString root = parent + "/dunmar";
        makeInstall(root, kAppIdentifier, "1.2.0");
        c.leave(parent, root);
        const LeftoverReport report = resolveInstallLeftovers(root, std::nullopt);
        EXPECT_EQ(readInstallManifest(root) ? readInstallManifest(root)->version : QString(), c.version);
        EXPECT_EQ(installFault(root) == std::nullopt, c.whole);
        EXPECT_EQ(report.restoredVersion.has_value(), c.restored);
        QStringList beside = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        beside.removeAll("dunmar");
        EXPECT_EQ(beside, c.left);
        const QString said = report.notice()();
        EXPECT_FALSE(said.isEmpty());
        if (c.restored) {
            EXPECT_TRUE(said.contains("version 1.0.0 was put back")) << said.toStdString();
            // The backup put back is the install now: its name is not among what was removed.
            EXPECT_FALSE(said.contains(kBackupPrefix + "A")) << said.toStdString();
        }
        if (!c.whole) {
            EXPECT_TRUE(said.contains("no whole earlier version")) << said.toStdString();
        }
    }
}

// The backup of an update under way is the new copy's way back: its start leaves it alone. A
// leftover that is a link is removed as a link: what it points at is no leftover.
TEST(UpdateLeftovers, theHandedOverBackupAndWhatALinkPointsAtAreLeftAlone) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString parent = dir.path();
    const QString root = parent + "/dunmar";
    makeInstall(root, kAppIdentifier, "1.2.0");
    const QString handedOver = parent + "/" + kBackupPrefix + "A";
    makeInstall(handedOver, kAppIdentifier, "1.0.0");
    makeInstall(elsewhere.filePath("precious"), kAppIdentifier, "0.1.0");
    ASSERT_TRUE(QFile::link(elsewhere.filePath("precious"), parent + "/" + kBackupPrefix + "L"));
    const QMap<QString, QByteArray> precious = snapshot(elsewhere.filePath("precious"));
    const QMap<QString, QByteArray> wayBack = snapshot(handedOver);

    const LeftoverReport report = resolveInstallLeftovers(root, handedOver);
    EXPECT_EQ(report.removed, QStringList{kBackupPrefix + "L"});
    EXPECT_EQ(snapshot(handedOver), wayBack);
    EXPECT_EQ(snapshot(elsewhere.filePath("precious")), precious);

    // Nothing to do: nothing said.
    EXPECT_FALSE(resolveInstallLeftovers(root, handedOver).anything());
    EXPECT_TRUE(resolveInstallLeftovers(root, handedOver).notice().isEmpty());
}
