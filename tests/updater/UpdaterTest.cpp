// The updates as the user meets them: scheduled and manual checks with their toasts, the download
// with its progress, the hand-over to the installed copy, and the migration from the former name.
#include "updater/Updater.h"

#include "DunmarVersion.h"
#include "UpdaterTestSupport.h"
#include "localisation/Loc.h"
#include "support/Waits.h"
#include "updater/UpdateWatcher.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace updatertest;

namespace {

// Release query path the fake server answers; latestRequests counts hits on it, so a test can tell
// how many checks actually reached the network.
const QString kLatest = QStringLiteral("/repos/KASPELL/Dunmar/releases/latest");

// Each test gets fresh directories. temp holds the lock, the marker files and the published
// archive. installParent holds only the install "dunmar" and whatever hand-over leftovers sit
// beside it, so a check that nothing there starts with "Dunmar_" means the backup and verdict are
// gone.
struct UpdaterFixture : testing::Test {
    QTemporaryDir temp;
    QTemporaryDir installParent;
    ReleaseServer server;
    QString root = installParent.filePath("dunmar");
    QString lockPath = temp.filePath("Dunmar.lock");
    QString marker = temp.filePath("started");
    QString restarted = temp.filePath("restarted");
    // Points into the RecordingHost that updater owns. start() sets it anew, and it is only valid
    // while that updater lives; after updater = nullptr, start() must run before host is used
    // again.
    RecordingHost* host = nullptr;
    std::unique_ptr<Updater> updater;

    // Pins the language to English so that toast texts can be compared with English strings.
    void SetUp() override {
        Loc::setEnvironment({[] { return std::string("en"); }, [](const std::string&) {},
                             [] { return std::vector<std::string>{"en"}; }});
        // The old copy records how it was started again, should a watcher roll an update back.
        makeInstall(root, kAppIdentifier, "1.0.0",
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(restarted) + "'\n");
    }
    // Clears the pinned environment so that later tests do not inherit it.
    void TearDown() override { Loc::setEnvironment({}); }

    // The new copy records its arguments and whether it could take the lock the old one held,
    // then says it came up the way the program does: "up" in the verdict file its watcher named.
    QByteArray newCopyScript() const {
        // flock -n succeeds, giving "locked", only if the old copy no longer holds lockPath. The
        // marker is written to ".part" and then moved, so a wait on the marker never reads half a
        // line. $4 is the verdict path, and ln fails if a verdict already exists, so an earlier
        // verdict is not replaced.
        return "#!/bin/sh\nif flock -n '" + QFile::encodeName(lockPath) +
               "' true; then state=locked; else "
               "state=busy; fi\necho \"$state $*\" > '" +
               QFile::encodeName(marker) +
               ".part'\nprintf 'up\\n' > \"$4.part\" && ln \"$4.part\" \"$4\"; rm -f \"$4.part\"\nmv '" +
               QFile::encodeName(marker) + ".part' '" + QFile::encodeName(marker) + "'\n";
    }
    // Builds an archive whose manifest version is the tag without its first character ("v1.2.0"
    // gives "1.2.0"). It then serves the release JSON listing the asset, checksum and signature,
    // and each of those files. identifier lets the migration test publish under the current name.
    void publish(const QString& tag, const QByteArray& script, const QString& identifier = kAppIdentifier) {
        const QString archive = temp.filePath("published.tar.gz");
        writeTarGz(archive, installEntries("dunmar", identifier, tag.mid(1), script));
        server.setRoute(kLatest,
                        {200, releaseJson(server, tag, {kAsset, kAsset + ".sha256", kAsset + ".minisig"})});
        server.setRoute("/download/" + kAsset, {200, readFile(archive)});
        server.setRoute("/download/" + kAsset + ".sha256", {200, sha256Hex(archive)});
        server.setRoute("/download/" + kAsset + ".minisig", {200, sign(archive)});
    }
    // Replaces any earlier Updater with a new one over a new RecordingHost. Both delays are zeroed
    // and healthyAfterMs is set to 500 so the timed steps finish quickly. checkerOptions points
    // the checker at the local server.
    void start(std::optional<RunningInstall> install, std::optional<QString> backup = std::nullopt,
               const std::function<void(UpdaterOptions&)>& adjust = {}) {
        auto recording = std::make_unique<RecordingHost>(lockPath);
        host = recording.get();
        UpdaterOptions options;
        options.checker = checkerOptions(server, temp.path());
        options.install = std::move(install);
        options.previousInstallBackup = std::move(backup);
        options.relaunchDelayMs = 0;
        options.migrationDelayMs = 0;
        options.healthyAfterMs = 500;
        // The built program watches the hand-over, as the old copy's own executable would.
        options.watcherExecutable = QStringLiteral(DUNMAR_EXECUTABLE);
        // Runs last so a test's own settings override the defaults above.
        if (adjust) adjust(options);
        updater = std::make_unique<Updater>(std::move(recording), std::move(options));
    }
    // Joins badge and text with one space, e.g. badge "UPDATE" and text "Checking..." give "UPDATE
    // Checking...".
    QStringList toastTexts() const {
        QStringList texts;
        for (const auto& t : host->toasts) texts.append(t.badge + " " + t.text);
        return texts;
    }
    int latestRequests() const { return server.requests().count(kLatest); }
};

} // namespace

// Only an enabled setting arms the timer, and disabling it again disarms it; exactly one query
// goes out, from the arming with delay 0.
TEST_F(UpdaterFixture, automaticChecksFollowTheSettingAndToastANewerRelease) {
    publish("v1.2.0", "#!/bin/sh\n");
    start(runningInstall(root));
    host->autoCheck = false;
    updater->scheduleUpdateCheck(0);
    EXPECT_FALSE(updater->updateCheckTimer().isActive());

    host->autoCheck = true;
    updater->scheduleUpdateCheck(0);
    EXPECT_TRUE(updater->updateCheckTimer().isActive());
    // 3 days in milliseconds: 3 × 24 × 3600 × 1000 = 259,200,000, which still fits in an int.
    EXPECT_EQ(updater->updateCheckTimer().interval(), 3 * 24 * 3600 * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 1, 10000);
    EXPECT_EQ(toastTexts(), QStringList{QString::fromUtf8("UPDATE v1.2.0 available — click to install")});
    EXPECT_EQ(host->toasts[0].dismissAfter, 12.0);
    EXPECT_TRUE(host->toasts[0].onClick);
    EXPECT_EQ(updater->pendingReleaseTag(), "v1.2.0");

    host->autoCheck = false;
    updater->scheduleUpdateCheck(0);
    EXPECT_FALSE(updater->updateCheckTimer().isActive());
    // The disable after the toast sends no further query, so the single request is the one the
    // armed check made.
    EXPECT_EQ(latestRequests(), 1);
}

// Without a running install, no check, download or migration reaches the server; only two toasts
// appear, the first pointing the user at their package manager.
TEST_F(UpdaterFixture, aCopyOutsideAnInstallNeverChecksAndSaysWhereToUpdate) {
    start(std::nullopt);
    updater->scheduleUpdateCheck(0);
    EXPECT_FALSE(updater->updateCheckTimer().isActive());
    updater->manualCheckForUpdate();
    updater->startUpdateDownload({"v1.2.0", server.url("/x"), {}, {}});
    updater->startMigrationToDunmar();
    ASSERT_EQ(host->toasts.size(), 2);
    EXPECT_EQ(host->toasts[0].text, QString::fromStdString(Loc::onlyWithAppBundle()));
    EXPECT_TRUE(host->toasts[0].text.contains("package manager"));
    EXPECT_TRUE(server.requests().isEmpty());
}

// A manual check runs even with automatic checks off. Each one adds two toasts, "Checking..." and
// then its outcome, so the counts climb 2, 4, 6.
TEST_F(UpdaterFixture, aManualCheckToastsEveryOutcomeWhateverTheSetting) {
    start(runningInstall(root));
    host->autoCheck = false;
    server.setRoute(kLatest, {200, releaseJson(server, "1.0.0", {kAsset})});
    updater->manualCheckForUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 2, 10000);
    EXPECT_EQ(toastTexts(), (QStringList{"UPDATE Checking...", "UPDATE Already up to date (v" +
                                                                   QString::fromLatin1(kAppVersion) + ")"}));
    // The "Checking..." toast lasts 3 s, shorter than the 12 s of an offer.
    EXPECT_EQ(host->toasts[0].dismissAfter, 3.0);

    server.setRoute(kLatest, {500, "down"});
    updater->manualCheckForUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 4, 10000);
    // Index 3 is the outcome of the second check: an HTTP 500 reads as a failed check.
    EXPECT_EQ(host->toasts[3].text, QString::fromUtf8("Check failed — try again later"));

    // A tag without its "v" is shown with one.
    server.setRoute(kLatest, {200, releaseJson(server, "1.2.0", {kAsset})});
    updater->manualCheckForUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 6, 10000);
    EXPECT_EQ(host->toasts[5].text, QString::fromUtf8("v1.2.0 available — click to install"));

    // A fresh Updater has no pending release from the checks above, so installing says there is
    // none.
    updater = nullptr;
    start(runningInstall(root));
    updater->installPendingUpdate();
    EXPECT_EQ(toastTexts(), QStringList{"UPDATE No update available"});
}

// Clicking the offer downloads, installs and hands over. The new copy must see the old copy's lock
// released, be passed the backup path under installParent, and find the manifest at 1.2.0. The old
// copy quits once and saves its session once.
TEST_F(UpdaterFixture, aClickedUpdateInstallsAndHandsOverToTheNewCopy) {
    publish("v1.2.0", newCopyScript());
    start(runningInstall(root));
    updater->manualCheckForUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 2, 10000);
    host->toasts[1].onClick();

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    const QByteArray started = readFile(marker).trimmed();
    EXPECT_TRUE(started.startsWith("locked --post-update " + QFile::encodeName(installParent.path()) +
                                   "/Dunmar_backup_"))
        << started.toStdString();
    EXPECT_EQ(host->quits, 1);
    EXPECT_EQ(host->sessionSaves, 1);
    EXPECT_EQ(readInstallManifest(root)->version, "1.2.0");
    EXPECT_EQ(host->toasts.last().badge, "SUCCESS");
    EXPECT_EQ(host->toasts.last().text, QString::fromUtf8("Update installed — restarting…"));
    EXPECT_EQ(host->progress.first(), 0.0);
    EXPECT_EQ(host->progressDismissed, 1);
    // The watcher removes the backup and verdict only after the new copy has written "up", so this
    // waits for that.
    QTRY_VERIFY_WITH_TIMEOUT(entriesStartingWith(installParent.path(), "Dunmar_").isEmpty(), 10000);
    EXPECT_FALSE(QFile::exists(restarted)) << "a new copy that reported itself well is not rolled back";
}

// With a backup named at start, the running copy removes it only after its window has been seen up
// for healthyAfterMs.
TEST_F(UpdaterFixture, theNewCopyRemovesTheBackupOnlyOnceItsWindowHasBeenUp) {
    const QString backup = installParent.filePath(kBackupPrefix + "X");
    makeInstall(backup, kAppIdentifier, "1.0.0");
    start(runningInstall(root), backup);
    host->windowShown = false;
    updater->applicationDidFinishLaunching();
    // Twice the time a copy needs to count as up passes in the copy's own looks at its health.
    ASSERT_TRUE(testsupport::waitForTimerStartedBefore(2 * 500 + Updater::kHealthPollMs));
    EXPECT_TRUE(QFileInfo::exists(backup)) << "no window yet: the way back stays";
    host->windowShown = true;
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(backup), 10000);
    EXPECT_TRUE(entriesStartingWith(installParent.path(), "Dunmar_").isEmpty());
}

// Under a watcher that named it a verdict file, the new copy says there that it came up, once its
// window has been up a while, or when its end was asked for first; the backup is the watcher's to
// remove. A verdict made against it first (the watcher gave up on it) stands.
TEST_F(UpdaterFixture, underAWatcherTheNewCopySaysInItsVerdictFileThatItCameUp) {
    // verdict is the content expected in the file afterwards; it is empty where a verdict was
    // already there.
    struct Case {
        const char* name;
        bool windowUp;
        bool givenUpBefore;
        QByteArray verdict;
    };
    const Case cases[] = {
        {"its window came up", true, false, "up\n"},
        {"the user quit it first", false, false, "up\n"},
        {"the watcher gave up on it first", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString backup = installParent.filePath(kBackupPrefix + "X");
        const QString verdict = installParent.filePath(kVerdictPrefix + "X");
        makeInstall(backup, kAppIdentifier, "1.0.0");
        // An existing empty verdict stands for a watcher that already gave up, and the expected
        // content stays "".
        if (c.givenUpBefore) writeFile(verdict, "");
        start(runningInstall(root), backup,
              [&verdict](UpdaterOptions& options) { options.handOverReport = verdict; });
        host->windowShown = c.windowUp;
        updater->applicationDidFinishLaunching();
        // The window-up case waits for the timed verdict. The others end the copy before its
        // window shows, which must also count as "up".
        if (c.windowUp)
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(verdict), 10000);
        else
            updater->applicationWillTerminate();
        EXPECT_EQ(readFile(verdict), c.verdict);
        EXPECT_TRUE(QFileInfo::exists(backup)) << "the watcher removes the way back";
        // The copy leaves both names in place; removing them is the watcher's job.
        EXPECT_EQ(entriesStartingWith(installParent.path(), "Dunmar_"),
                  (QStringList{kBackupPrefix + "X", kVerdictPrefix + "X"}));
        // Destroys the Updater before the files are cleared, so the next case starts with nothing
        // left over.
        updater = nullptr;
        QDir(backup).removeRecursively();
        QFile::remove(verdict);
    }
}

// A drop-down terminal is often put away right after it appears: a copy whose window came up and
// went again at once, with its loop turning on, is as well as one that stays in front, and its
// update is kept.
TEST_F(UpdaterFixture, aWindowPutAwayRightAfterItCameUpStillMakesTheNewCopyHealthy) {
    // The same backup arrangement as above, but the window is seen once and then hidden.
    const QString backup = installParent.filePath(kBackupPrefix + "X");
    makeInstall(backup, kAppIdentifier, "1.0.0");
    start(runningInstall(root), backup);
    host->windowShown = true;
    updater->applicationDidFinishLaunching();
    // One look at its health finds the window up; then the user hides it.
    ASSERT_TRUE(testsupport::waitForTimerStartedBefore(Updater::kHealthPollMs));
    host->windowShown = false;
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(backup), 10000);
    EXPECT_TRUE(entriesStartingWith(installParent.path(), "Dunmar_").isEmpty());
}

// The new copy's interpreter does not exist, so the watcher restores the old install. It then runs
// the old copy's script from SetUp, which writes its arguments to restarted.
TEST_F(UpdaterFixture, aNewCopyThatCannotStartIsRolledBackAndTheOldOneSaysWhy) {
    publish("v1.2.0", "#!/nonexistent/interpreter\n");
    start(runningInstall(root));
    const QMap<QString, QByteArray> before = snapshot(root);
    updater->startUpdateDownload({"v1.2.0", server.url("/download/" + kAsset),
                                  server.url("/download/" + kAsset + ".sha256"),
                                  server.url("/download/" + kAsset + ".minisig")});
    // The download, install, failed start and rollback all happen here, hence the longer wait.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(restarted), 20000);
    EXPECT_EQ(host->quits, 1);
    EXPECT_EQ(
        readFile(restarted),
        QString::fromUtf8("--update-failed\nUpdate to 1.2.0 undone: the new version could not be started\n"
                          "--undone-version\n1.2.0\n")
            .toUtf8());
    // The rollback brings back exactly the files that were there before.
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(entriesStartingWith(installParent.path(), "Dunmar_").isEmpty());

    // The old copy, started again with the reason, shows it.
    const char* argv[] = {"Dunmar", "--update-failed", "Update to 1.2.0 undone\x1b[31m — why"};
    updater = nullptr;
    auto recording = std::make_unique<RecordingHost>(lockPath);
    host = recording.get();
    UpdaterOptions options;
    // argc 3 covers only the program name, the flag and the reason.
    options.previousUpdateFailure = updateFailedArgument(3, const_cast<char**>(argv));
    updater = std::make_unique<Updater>(std::move(recording), std::move(options));
    host->windowShown = false;
    updater->applicationDidFinishLaunching();
    // Several looks at the window pass while it is not up.
    ASSERT_TRUE(testsupport::waitForTimerStartedBefore(3 * Updater::kHealthPollMs));
    EXPECT_TRUE(host->toasts.isEmpty()) << "said once the window is up";
    host->windowShown = true;
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 1, 10000);
    EXPECT_EQ(host->toasts[0].badge, "ERROR");
    EXPECT_EQ(host->toasts[0].text, QString::fromUtf8("Update to 1.2.0 undone [31m — why"));
    // Unlike the timed toasts, this one only goes when clicked.
    EXPECT_EQ(host->toasts[0].dismissAfter, UpdaterHost::kUntilClicked)
        << "it stays until the user has read it";
    EXPECT_TRUE(host->toasts[0].onClick) << "and goes on a click";
}

// What the start did with an interrupted update's leftovers is said once the window is up.
TEST_F(UpdaterFixture, whatTheStartDidWithAnInterruptedUpdatesLeftoversIsSaid) {
    // leftoverNotice is shown like a failure reason: only once the window is up.
    start(runningInstall(root), std::nullopt, [](UpdaterOptions& options) {
        options.leftoverNotice = QStringLiteral("version 1.0.0 was put back");
    });
    host->windowShown = false;
    updater->applicationDidFinishLaunching();
    ASSERT_TRUE(testsupport::waitForTimerStartedBefore(3 * Updater::kHealthPollMs));
    EXPECT_TRUE(host->toasts.isEmpty());
    host->windowShown = true;
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 1, 10000);
    EXPECT_EQ(host->toasts[0].text, "version 1.0.0 was put back");
}

// The user's Quit, or the session's SIGTERM, in the new copy's first seconds (its window not even
// up) is no failure: the update stays, and the way back goes.
TEST_F(UpdaterFixture, anEndTheUserAskedForInTheNewCopysFirstSecondsKeepsTheUpdate) {
    // The copy is ended before its window ever shows. The update is kept and the backup removed at
    // once.
    const QString backup = installParent.filePath(kBackupPrefix + "X");
    makeInstall(backup, kAppIdentifier, "1.0.0");
    start(runningInstall(root), backup);
    host->windowShown = false;
    updater->applicationDidFinishLaunching();
    updater->applicationWillTerminate();
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_TRUE(entriesStartingWith(installParent.path(), "Dunmar_").isEmpty());
    // The install from SetUp, version 1.0.0, is not replaced on this path.
    EXPECT_EQ(readInstallManifest(root)->version, "1.0.0") << "the install in place is left as it is";
}

// argc 5 takes in both the reason and the version after "--undone-version".
TEST_F(UpdaterFixture, anUndoneReleaseIsNotOfferedAgainUntilANewerOne) {
    const char* argv[] = {"Dunmar", "--update-failed", "Update to 1.2.0 undone: the new version crashed",
                          "--undone-version", "1.2.0"};
    start(runningInstall(root), std::nullopt, [&](UpdaterOptions& options) {
        options.previousUpdateFailure = updateFailedArgument(5, const_cast<char**>(argv));
        options.previousUpdateUndoneVersion = updateUndoneVersionArgument(5, const_cast<char**>(argv));
    });
    updater->applicationDidFinishLaunching();
    // The undone version is handed to the host to be kept.
    EXPECT_EQ(host->undoneVersion, "1.2.0") << "kept for the starts to come";
    // The one toast here is the failure reason from the arguments.
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 1, 10000);

    publish("v1.2.0", "#!/bin/sh\n");
    updater->silentUpdateCheck();
    QTRY_COMPARE_WITH_TIMEOUT(latestRequests(), 1, 10000);
    // Lets the reply be handled before checking that it added no toast.
    testsupport::drainEvents();
    EXPECT_EQ(host->toasts.size(), 1) << "the reason stays on show; the same release is not offered";
    EXPECT_FALSE(updater->pendingReleaseTag());

    // A manual check of the undone release says why nothing is offered, and the toast cannot be
    // clicked.
    updater->manualCheckForUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 3, 10000);
    EXPECT_EQ(
        host->toasts[2].text,
        QString::fromUtf8("v1.2.0 was undone here after it failed to start; it is not offered again until a "
                          "newer release"));
    EXPECT_FALSE(host->toasts[2].onClick);

    // Only a release newer than the undone one is offered again, and only it becomes pending.
    publish("v1.3.0", "#!/bin/sh\n");
    updater->silentUpdateCheck();
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 4, 10000);
    EXPECT_EQ(host->toasts[3].text, QString::fromUtf8("v1.3.0 available — click to install"));
    EXPECT_EQ(updater->pendingReleaseTag(), "v1.3.0");
}

// A copy still under the legacy identifier migrates at launch. When nothing newer exists, its
// "Installing update…" toast is dismissed and no progress is shown.
TEST_F(UpdaterFixture, aMigrationWithNothingNewerTakesItsInstallingToastAway) {
    start(runningInstall(root, kLegacyAppIdentifier));
    server.setRoute(kLatest, {200, releaseJson(server, "v1.0.0", {kAsset})});
    updater->applicationDidFinishLaunching();
    QTRY_COMPARE_WITH_TIMEOUT(host->toastsDismissed, 1, 10000);
    EXPECT_EQ(toastTexts(),
              QStringList{QString::fromUtf8("RENAMED pocketShell → Dunmar  Installing update…")});
    EXPECT_EQ(host->progress.size(), 0);
}

// Unsaved editors block the download before any request goes out.
TEST_F(UpdaterFixture, unsavedEditorTabsOrARunningUpdateRefuseAnother) {
    publish("v1.2.0", newCopyScript());
    start(runningInstall(root));
    const GitHubRelease release{"v1.2.0", server.url("/download/" + kAsset),
                                server.url("/download/" + kAsset + ".sha256"),
                                server.url("/download/" + kAsset + ".minisig")};
    host->unsavedEditors = true;
    updater->startUpdateDownload(release);
    ASSERT_EQ(host->toasts.size(), 1);
    EXPECT_EQ(host->toasts[0].badge, "ERROR");
    EXPECT_TRUE(host->toasts[0].text.contains("unsaved")) << host->toasts[0].text.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());

    // Two requests at once (the toast and the palette): the second is refused, the first installs.
    host->unsavedEditors = false;
    // Two starts back to back: the second is refused at once, and only one download of the asset
    // happens.
    updater->startUpdateDownload(release);
    updater->startUpdateDownload(release);
    ASSERT_EQ(host->toasts.size(), 2);
    EXPECT_EQ(host->toasts[1].text, "An update is already in progress");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    EXPECT_EQ(server.requests().count("/download/" + kAsset), 1);
    EXPECT_EQ(readInstallManifest(root)->version, "1.2.0");
    // The watcher ends the hand-over once the new copy has said it came up.
    QTRY_VERIFY_WITH_TIMEOUT(entriesStartingWith(installParent.path(), "Dunmar_").isEmpty(), 10000);
}

// 3 MiB of payload gives many progress callbacks. Only whole-percent changes may reach the host,
// and the last reaches 100.
TEST_F(UpdaterFixture, progressReachesTheToastOnlyOnAWholePercentChange) {
    QByteArray payload(3 * 1024 * 1024, 'x');
    server.setRoute("/download/" + kAsset, {200, payload});
    // A checksum of "0" never matches, so the download ends in the mismatch toast and installs
    // nothing.
    server.setRoute("/download/" + kAsset + ".sha256", {200, "0"});
    start(runningInstall(root));
    updater->startUpdateDownload({"v1.2.0", server.url("/download/" + kAsset),
                                  server.url("/download/" + kAsset + ".sha256"),
                                  server.url("/download/" + kAsset + ".minisig")});
    // Three megabytes through the local server in network-sized pieces, each a turn of this
    // thread's event loop: on a busy machine that takes a while.
    QTRY_COMPARE_WITH_TIMEOUT(host->progressDismissed, 1, 60000);
    ASSERT_FALSE(host->progress.isEmpty());
    QList<int> percents;
    // Truncates to whole percents, e.g. 0.345 gives 34, so the comparison sees the same steps that
    // reach the host.
    for (double p : host->progress) percents.append(static_cast<int>(p * 100));
    for (int i = 1; i < percents.size(); ++i)
        EXPECT_NE(percents[i], percents[i - 1]) << "a repeated percentage";
    EXPECT_EQ(percents.last(), 100);
    EXPECT_EQ(host->toasts.last().text,
              QString::fromUtf8("SHA256 checksum mismatch — download may be corrupt or tampered"));
}

// A 503 from the legacy copy's migration query leaves a "Click to retry" toast. Clicking it after
// a release appears runs a second query and installs the release under the current identifier.
TEST_F(UpdaterFixture, aLegacyCopyMigratesAndRetriesAfterAFailedQuery) {
    start(runningInstall(root, kLegacyAppIdentifier));
    server.setRoute(kLatest, {503, "busy"});
    updater->applicationDidFinishLaunching();
    QTRY_COMPARE_WITH_TIMEOUT(host->toasts.size(), 2, 10000);
    EXPECT_EQ(toastTexts(),
              (QStringList{QString::fromUtf8("RENAMED pocketShell → Dunmar  Installing update…"),
                           QString::fromUtf8("RENAMED pocketShell → Dunmar  Click to retry")}));
    EXPECT_EQ(host->toasts[1].dismissAfter, 12.0) << "a toast that asks for a tap stays long enough for one";
    EXPECT_EQ(host->toasts[0].dismissAfter, 12.0);

    publish("v1.2.0", newCopyScript(), kAppIdentifier);
    host->toasts[1].onClick();
    // The retry toast's onClick adds the "Installing update…" toast at once, before any reply.
    EXPECT_EQ(host->toasts[2].text, QString::fromUtf8("pocketShell → Dunmar  Installing update…"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    EXPECT_EQ(updater->pendingReleaseTag(), "v1.2.0");
    EXPECT_EQ(readInstallManifest(root)->identifier, kAppIdentifier);
    EXPECT_EQ(latestRequests(), 2);
    // The watcher ends the hand-over once the new copy has said it came up.
    QTRY_VERIFY_WITH_TIMEOUT(entriesStartingWith(installParent.path(), "Dunmar_").isEmpty(), 10000);
}

// With the current identifier, launch starts no migration: no toast, no request.
TEST_F(UpdaterFixture, aCopyWithTheCurrentIdentifierNeverMigrates) {
    start(runningInstall(root));
    updater->applicationDidFinishLaunching();
    testsupport::drainEvents();
    EXPECT_TRUE(host->toasts.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}
