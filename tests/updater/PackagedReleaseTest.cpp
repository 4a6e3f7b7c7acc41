// A release as it is made: the built program packed by scripts/package, signed with the test key
// and served by a local HTTPS server. Under its own tag it installs, and the new copy, started by
// the watcher, comes up and reports itself well; the same archive under a newer tag is refused.
#include "UpdaterTestSupport.h"
#include "localisation/Loc.h"
#include "updater/Installer.h"
#include "updater/Updater.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace updatertest;

namespace {

// One packaging run's output: the archive bytes, its checksum and signature files, and the version
// read from the packed manifest. SetUp serves the first three; the tests compare against the
// version.
struct Package {
    QByteArray archive;
    QByteArray checksum;
    QByteArray signature;
    QString version;
};

// The built program packed and signed by the release script, once per test run.
const Package& package() {
    // The lambda runs once, on the first call, because a function-local static is initialised only
    // once. Every test reuses the same bytes. It uses EXPECT rather than ASSERT, so a failed
    // script still yields a Package; SetUp's ASSERT on the empty version stops the test.
    static const Package made = [] {
        // Static so the output folder lives until the program exits, not just until the lambda
        // returns.
        static QTemporaryDir dir;
        const QString out = dir.filePath("package");
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        script.start("bash", {qEnvironmentVariable("DUNMAR_SOURCE_DIR") + "/scripts/package", "--executable",
                              DUNMAR_EXECUTABLE, "--out", out, "--key", signingKey().secretKeyPath});
        // Waits up to 300000 ms, five minutes, for the script.
        EXPECT_TRUE(script.waitForFinished(300000));
        EXPECT_EQ(script.exitCode(), 0);
        // The archive path is the last line of the script's trimmed output. For example,
        // "packing\n/tmp/x/a.tar.gz\n" gives "/tmp/x/a.tar.gz". The checksum and signature paths
        // are that path plus ".sha256" and ".minisig".
        const QString archive =
            QString::fromLocal8Bit(script.readAllStandardOutput()).trimmed().section('\n', -1);
        Package p;
        p.archive = readFile(archive);
        p.checksum = readFile(archive + ".sha256");
        p.signature = readFile(archive + ".minisig");
        // A missing bundle.json or "version" key gives an empty string, which SetUp refuses.
        p.version = QJsonDocument::fromJson(readFile(out + "/dunmar/bundle.json"))
                        .object()
                        .value("version")
                        .toString();
        return p;
    }();
    return made;
}

// The running copy of `executable`, if any.
pid_t runningProgram(const QString& executable) {
    // Entries that are not numbers are skipped by the toInt check. A process whose exe link cannot
    // be read gives an empty target and never matches. Returns the first match, or 0 when none
    // runs.
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number && QFileInfo("/proc/" + entry + "/exe").symLinkTarget() == executable) return pid;
    }
    return 0;
}

// The variables of a copy started from the test: its own home, runtime and configuration folders.
class ProgramEnvironment {
public:
    // The old values are saved before anything is overwritten, so the destructor can put them
    // back. The runtime folder gets owner-only permissions.
    explicit ProgramEnvironment(const QString& base) {
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            saved_.append({name, qgetenv(name)});
        QDir().mkpath(base + "/home");
        QDir().mkpath(base + "/run");
        QFile::setPermissions(base + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(base + "/config/dunmar");
        // No check of the real service from a test.
        writeFile(base + "/config/dunmar/defaults.json", "{\"autoCheckUpdates\": false}");
        qputenv("HOME", QFile::encodeName(base + "/home"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + "/run"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + "/config"));
    }
    ~ProgramEnvironment() {
        for (const auto& [name, value] : saved_) qputenv(name, value);
    }

private:
    QList<std::pair<const char*, QByteArray>> saved_;
};

// Members are constructed in declaration order. temp and installParent come before root and
// restarted, whose initialisers call their filePath.
struct PackagedRelease : testing::Test {
    QTemporaryDir temp;
    QTemporaryDir installParent;
    ReleaseServer server;
    QString root = installParent.filePath("dunmar");
    QString restarted = temp.filePath("restarted");
    // Points into the RecordingHost that the Updater owns once it is moved in at the end of SetUp.
    RecordingHost* host = nullptr;
    std::unique_ptr<Updater> updater;

    void SetUp() override {
        // Pins the language to English so toast texts can be compared with English strings;
        // TearDown clears it again.
        Loc::setEnvironment({[] { return std::string("en"); }, [](const std::string&) {},
                             [] { return std::vector<std::string>{"en"}; }});
        // The first test to reach this line builds the package.
        ASSERT_FALSE(package().version.isEmpty());
        // The old install is 0.9.0, and its Dunmar is a script that writes its arguments into
        // `restarted`. A rollback that relaunches the old version therefore leaves that file
        // behind.
        makeInstall(root, kAppIdentifier, "0.9.0",
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(restarted) + "'\n");
        // The routes are named by kAsset, not by version, so the same archive can be offered under
        // any tag.
        server.setRoute("/download/" + kAsset, {200, package().archive});
        server.setRoute("/download/" + kAsset + ".sha256", {200, package().checksum});
        server.setRoute("/download/" + kAsset + ".minisig", {200, package().signature});
        auto recording = std::make_unique<RecordingHost>(temp.filePath("Dunmar.lock"));
        host = recording.get();
        UpdaterOptions options;
        options.checker = checkerOptions(server, temp.path(), "0.9.0");
        options.install = runningInstall(root);
        // The relaunch is not delayed, and the watcher is the real built program.
        options.relaunchDelayMs = 0;
        options.watcherExecutable = QStringLiteral(DUNMAR_EXECUTABLE);
        updater = std::make_unique<Updater>(std::move(recording), std::move(options));
    }
    void TearDown() override { Loc::setEnvironment({}); }
    // The tag is what the installer checks the archive's version against; the second test shows a
    // mismatch being refused.
    void install(const QString& tag) {
        updater->startUpdateDownload({tag, server.url("/download/" + kAsset),
                                      server.url("/download/" + kAsset + ".sha256"),
                                      server.url("/download/" + kAsset + ".minisig")});
    }
};

} // namespace

TEST_F(PackagedRelease, underItsOwnTagItInstallsAndTheNewCopyReportsItselfWell) {
    ProgramEnvironment environment(temp.filePath("program"));
    install("v" + package().version);
    // quits becomes 1 once the updater asks the host to quit after a finished install. The wait is
    // up to 60 s.
    QTRY_COMPARE_WITH_TIMEOUT(host->quits, 1, 60000);
    EXPECT_EQ(host->toasts.last().badge, "SUCCESS");
    EXPECT_EQ(readInstallManifest(root)->version, package().version);

    // The watcher started the new copy; once its window has been up a while, the backup goes.
    QTRY_VERIFY_WITH_TIMEOUT(entriesStartingWith(installParent.path(), "Dunmar_").isEmpty(), 60000);
    const pid_t program = runningProgram(root + "/Dunmar");
    EXPECT_GT(program, 0) << "the new copy runs";
    EXPECT_FALSE(QFile::exists(restarted)) << "a copy that came up is not rolled back";
    // The new copy is ended so it does not outlive the test, and the test waits until it has gone.
    if (program > 0) {
        ::kill(program, SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(runningProgram(root + "/Dunmar"), 0, 30000);
    }
}

// Tag v99.0.0 differs from the packed version. The install must stay byte for byte as before, with
// no Dunmar_ backup left and no quit asked.
TEST_F(PackagedRelease, theSameArchiveUnderANewerTagIsRefused) {
    const QMap<QString, QByteArray> before = snapshot(root);
    install("v99.0.0");
    QTRY_VERIFY_WITH_TIMEOUT(!host->toasts.isEmpty() && host->toasts.last().badge == "ERROR", 60000);
    EXPECT_EQ(host->toasts.last().text, QString::fromUtf8("Version mismatch — the archive holds version ") +
                                            package().version +
                                            QString::fromUtf8(", the release is v99.0.0 — update aborted"));
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(entriesStartingWith(installParent.path(), "Dunmar_").isEmpty());
    EXPECT_EQ(host->quits, 0);
}
