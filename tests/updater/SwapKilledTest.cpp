// An update killed at any step (a logout, a power loss, the out-of-memory killer) leaves a whole
// install, and a version that came up: the swap, the hand-over and the rollback are run in a child
// process that is killed (SIGKILL) right before each of their steps in turn, and after each kill a
// start resolves what was left and must find the install whole, with nothing left beside it, and
// say what it did.
#include "UpdaterTestSupport.h"
#include "platform/PendingFile.h"
#include "updater/HandOverRecord.h"
#include "updater/InstallLeftovers.h"
#include "updater/InstallSteps.h"
#include "updater/Installer.h"
#include "updater/ProcessIdentity.h"
#include "updater/UpdateWatcher.h"

#include <QDir>
#include <QTest>
#include <csignal>
#include <cstring>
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

    QString restarted = temp.filePath("restarted");

    SwapFixture() {
        // The old copy records how it was started again, should a watcher roll the update back.
        makeInstall(root, kAppIdentifier, "1.0.0",
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(restarted) + "'\n");
        // The new copy crashes at its start.
        writeTarGz(archive,
                   installEntries("dunmar-1.2.0", kAppIdentifier, "1.2.0", "#!/bin/sh\nkill -SEGV $$\n"));
    }
    InstallRequest request() const {
        return {archive, sign(archive), signingKey().publicKey, root, kAppIdentifier, "v1.2.0"};
    }
    // What a start finds after the leftovers are resolved: the version of a whole install.
    QString startFinds(LeftoverReport* said = nullptr) const {
        const LeftoverReport report = resolveInstallLeftovers(root, std::nullopt);
        if (said) *said = report;
        EXPECT_EQ(installFault(root), std::nullopt);
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"dunmar"});
        const std::optional<InstallManifest> manifest = readInstallManifest(root);
        return manifest ? manifest->version : QString();
    }
};

} // namespace

// The copy that installs is killed at each step, and then the watcher it hands over to, whose new
// copy crashes at its start: the version that comes up at the next start is the old one, and the
// start says that the update was not finished. Not killed, the watcher puts the old version back
// itself and starts it with the reason.
TEST(UpdateKilled, atEveryStepOfTheHandOverTheNextStartEndsInAVersionThatCameUpAndSaysSo) {
    int recorded = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        SwapFixture f;
        const InstallRequest request = f.request();
        const bool killed = killedAtStep(at, [&] {
            const auto result = installUpdate(request);
            const auto* installed = std::get_if<InstalledUpdate>(&result);
            if (!installed) return false;
            return runUpdateWatcher({f.root, f.root + "/Dunmar", installed->backupPath, "Dunmar", 30000}) ==
                   0;
        });
        if (!killed) {
            // The old copy, started again by the watcher, is told why.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.restarted), 30000);
            EXPECT_EQ(
                readFile(f.restarted),
                "--update-failed\nUpdate to 1.2.0 undone: the new version crashed (Segmentation fault)\n"
                "--undone-version\n1.2.0\n");
            EXPECT_EQ(f.startFinds(), "1.0.0");
            break;
        }
        const bool underWay = QFile::exists(handOverRecordPath(f.root));
        const bool leftBeside = QDir(f.parent).entryList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::NoDotAndDotDot) != QStringList{"dunmar"};
        LeftoverReport report;
        EXPECT_EQ(f.startFinds(&report), "1.0.0");
        const QString said = report.notice()();
        EXPECT_EQ(said.isEmpty(), !leftBeside) << "a start that resolved what a kill left says what it did";
        if (underWay) {
            ++recorded;
            EXPECT_TRUE(said.contains("The update to 1.2.0 was not finished: version 1.0.0 was put back"))
                << said.toStdString();
        }
        ASSERT_LT(at, 200) << "the hand-over never ends";
    }
    EXPECT_GT(recorded, 5) << "the steps from the swap to the rollback's last one";
}

TEST(UpdateKilled, atEveryStepOfTheRollbackAStartFindsAWholeInstall) {
    QStringList found;
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        SwapFixture f;
        // Installed by a copy that has ended since; the rollback is the watcher's.
        const InstallRequest request = f.request();
        ASSERT_FALSE(
            killedAtStep(0, [&] { return std::holds_alternative<InstalledUpdate>(installUpdate(request)); }));
        const QStringList backups = entriesStartingWith(f.parent, kBackupPrefix);
        ASSERT_EQ(backups.size(), 1);
        const InstalledUpdate installed{f.root, f.root + "/Dunmar", f.parent + "/" + backups.first()};
        const bool killed = killedAtStep(at, [&] {
            handOverTo(f.root, handOverOfBackup(f.root, installed.backupPath)->id,
                       *processIdentity(::getpid()));
            return !rollBackUpdate(installed);
        });
        found << f.startFinds();
        if (!killed) break;
        ASSERT_LT(at, 100) << "the rollback never ends";
    }
    EXPECT_EQ(found.last(), "1.0.0") << "not killed, the old version is back";
    EXPECT_GT(found.size(), 2);
}

// On a file system without unnamed files, the hand-over's record has a pending name while it is
// written: an update killed right before that file takes the record's name leaves it, and the
// next start removes it with the rest.
TEST(UpdateKilled, aRecordCutShortWhereItMustHaveANameIsGoneAfterTheNextStart) {
    pendingfile::setUnnamedAllowed(false);
    SwapFixture f;
    const InstallRequest request = f.request();
    const pid_t child = ::fork();
    if (child == 0) {
        installsteps::setSeam([](const char* step, const QString&) {
            if (std::strcmp(step, "commit") == 0) ::raise(SIGKILL);
        });
        installUpdate(request);
        _exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    pendingfile::setUnnamedAllowed(true);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList left =
        QDir(f.parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(left.size(), 3) << left.join(", ").toStdString();
    EXPECT_TRUE(pendingfile::isPendingName(QFile::encodeName(left.first()).constData()));
    EXPECT_EQ(f.startFinds(), "1.0.0");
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

// A hand-over's record decides what a start does beside the install: while its process runs,
// nothing is touched (the hand-over's own new copy is told nothing, any other start is); once its
// process is gone, the verdict decides; a record that cannot be read stops everything.
TEST(UpdateLeftovers, aStartHonoursTheHandOversRecord) {
    const ProcessIdentity self = *processIdentity(::getpid());
    ProcessIdentity reused = self;
    reused.startTicks += 1; // this process's number, as a later process would have it
    struct Case {
        const char* name;
        ProcessIdentity owner;
        QByteArray verdict; // none: no verdict file
        bool ownNewCopy;
        QByteArray record; // written by hand instead of the real record
        QString version;   // what the start must find
        QStringList left;  // what stays beside the install
        QString said;      // the notice holds this
    };
    const QString id = "A";
    const QString backupName = QFileInfo(handOverBackupPath("/opt/dunmar", id)).fileName();
    QStringList everything{backupName, QFileInfo(handOverRecordPath("/opt/dunmar")).fileName()};
    everything.sort();
    const std::vector<Case> cases{
        {"under way",
         self,
         {},
         false,
         {},
         "1.2.0",
         everything,
         "An update to 1.2.0 is under way (process " + QString::number(::getpid())},
        {"its own new copy starting", self, {}, true, {}, "1.2.0", everything, ""},
        {"its process gone, the new copy came up",
         endedProcess(),
         "up\n",
         false,
         {},
         "1.2.0",
         {},
         "Removed what an interrupted update had left beside the install: " + backupName},
        {"its process gone, no verdict",
         endedProcess(),
         {},
         false,
         {},
         "1.0.0",
         {},
         "The update to 1.2.0 was not finished: version 1.0.0 was put back"},
        {"its number taken by another process",
         reused,
         {},
         false,
         {},
         "1.0.0",
         {},
         "The update to 1.2.0 was not finished: version 1.0.0 was put back"},
        {"a verdict cut short counts against the new copy",
         endedProcess(),
         "u",
         false,
         {},
         "1.0.0",
         {},
         "The update to 1.2.0 was not finished: version 1.0.0 was put back"},
        {"a record that cannot be read",
         self,
         {},
         false,
         "{\"id\": \"A\", \"install\": ",
         "1.2.0",
         everything,
         "/" + QFileInfo(handOverRecordPath("/opt/dunmar")).fileName() + " cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString parent = dir.path();
        const QString root = parent + "/dunmar";
        makeInstall(root, kAppIdentifier, "1.2.0");
        const QString backup = handOverBackupPath(root, id);
        makeInstall(backup, kAppIdentifier, "1.0.0");
        const QMap<QString, QByteArray> wayBack = snapshot(backup);
        if (c.record.isEmpty())
            ASSERT_TRUE(writeHandOverRecord(
                root, {id, "dunmar", "1.0.0", "1.2.0", manifestDigest(backup), {}, c.owner}));
        else
            writeFile(handOverRecordPath(root), c.record);
        if (!c.verdict.isNull()) writeFile(handOverVerdictPath(root, id), c.verdict);

        const LeftoverReport report = resolveInstallLeftovers(
            root, c.ownNewCopy ? std::optional<QString>(backup) : std::nullopt,
            c.ownNewCopy ? std::optional<QString>(handOverVerdictPath(root, id)) : std::nullopt);
        EXPECT_EQ(readInstallManifest(root)->version, c.version);
        EXPECT_EQ(installFault(root), std::nullopt);
        QStringList beside = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        beside.removeAll("dunmar");
        EXPECT_EQ(beside, c.left);
        if (c.left.contains(kBackupPrefix + id)) {
            EXPECT_EQ(snapshot(backup), wayBack);
        }
        const QString said = report.notice()();
        if (c.said.isEmpty())
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        else
            EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
    }
}
