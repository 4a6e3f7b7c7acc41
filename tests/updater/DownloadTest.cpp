// The download's rules: where an archive may come from, that a release without a trusted checksum
// is refused, that a tampered archive is caught, and that no archive is left behind on a failure.
#include "UpdaterTestSupport.h"
#include "platform/PendingFile.h"
#include "support/FullDisk.h"
#include "updater/ChecksumFile.h"
#include "updater/DownloadedArchive.h"
#include "updater/HandOverRecord.h"
#include "updater/TrustedHost.h"
#include "updater/UpdateChecker.h"
#include "updater/Updater.h"

#include <QDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace updatertest;

TEST(TrustedHost, anAllowedHostOrItsSubdomainOnly) {
    const QStringList allowed{"allowed", "assets.example"};
    EXPECT_TRUE(isTrustedUpdateHost("allowed", allowed));
    EXPECT_TRUE(isTrustedUpdateHost("x.allowed", allowed));
    EXPECT_TRUE(isTrustedUpdateHost("a.b.assets.example", allowed));
    EXPECT_FALSE(isTrustedUpdateHost("evilallowed", allowed));
    EXPECT_FALSE(isTrustedUpdateHost("allowed.evil", allowed));
    EXPECT_FALSE(isTrustedUpdateHost("", allowed));
    EXPECT_FALSE(isTrustedUpdateURL(QUrl("http://allowed/x"), allowed));
    EXPECT_TRUE(isTrustedUpdateURL(QUrl("https://x.allowed/x"), allowed));
}

TEST(ChecksumFile, theFirstWordInEitherCaseIsTheDigest) {
    QTemporaryDir dir;
    const QString file = dir.filePath("archive");
    writeFile(file, "archive bytes");
    const QByteArray digest = sha256Hex(file);
    EXPECT_TRUE(checksumMatches(file, digest));
    EXPECT_TRUE(checksumMatches(file, digest.toUpper()));
    EXPECT_TRUE(checksumMatches(file, "  " + digest + "  dunmar-linux-x86_64.tar.gz\n"));
    EXPECT_FALSE(checksumMatches(file, " \t\n"));
    EXPECT_FALSE(checksumMatches(file, "<html>Not Found</html>"));
    EXPECT_FALSE(checksumMatches(file, "\xff\xfe" + digest));
    EXPECT_FALSE(checksumMatches(dir.filePath("missing"), digest));
}

namespace {

struct DownloadFixture : testing::Test {
    QTemporaryDir temp;
    QTemporaryDir installParent;
    ReleaseServer server;
    QString archive = temp.filePath("source.tar.gz");
    QString root = installParent.filePath("dunmar");

    void SetUp() override {
        makeInstall(root, kAppIdentifier, "1.0.0");
        writeTarGz(archive, installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\nexit 0\n"));
        serve(kAsset, readFile(archive));
        serve(kAsset + ".sha256", sha256Hex(archive) + "  " + kAsset.toUtf8() + "\n");
        serve(kAsset + ".minisig", sign(archive));
    }
    void serve(const QString& name, const QByteArray& body, bool announceLength = true) {
        server.setRoute("/download/" + name, {200, body, announceLength});
    }
    GitHubRelease release() const {
        return {"v1.2.0", server.url("/download/" + kAsset), server.url("/download/" + kAsset + ".sha256"),
                server.url("/download/" + kAsset + ".minisig")};
    }
    // Where the archive goes, and how long the server may stay silent.
    QString archiveFolder = temp.path();
    int assetTimeoutMs = 60000;
    UpdateChecker::InstallResult download(const GitHubRelease& r, QList<double>* progress = nullptr) {
        UpdateCheckerOptions options = checkerOptions(server, archiveFolder);
        options.assetTimeoutMs = assetTimeoutMs;
        UpdateChecker checker(options);
        std::optional<UpdateChecker::InstallResult> result;
        checker.downloadAndInstall(
            r, runningInstall(root),
            [progress](double p) {
                if (progress) progress->append(p);
            },
            [&result](UpdateChecker::InstallResult done) { result = std::move(done); });
        [&result] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 90000); }();
        return result.value_or(UpdateError{});
    }
    // What the downloads left in the folder their archives went to, beside the fixture's own.
    QStringList leftArchives() const {
        QStringList names =
            QDir(temp.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll("source.tar.gz");
        names.removeAll("source.tar.gz.minisig");
        return names;
    }
};

UpdateError errorOf(const UpdateChecker::InstallResult& result) {
    const auto* error = std::get_if<UpdateError>(&result);
    return error ? *error : UpdateError{"none", -1, "(no error)"};
}

} // namespace

TEST_F(DownloadFixture, archiveAddressesOffHttpsOrTheAllowedHostsAreRefusedBeforeAnyTraffic) {
    GitHubRelease plain = release();
    plain.downloadURL.setScheme("http");
    UpdateError error = errorOf(download(plain));
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.message(), "Download URL must use HTTPS");

    GitHubRelease evil = release();
    evil.downloadURL = QUrl("https://evil127.0.0.1/x.tar.gz");
    error = errorOf(download(evil));
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.message(), "Download URL from unexpected host: evil127.0.0.1");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DownloadFixture, aReleaseWithoutATrustedChecksumIsRefusedAndItsArchiveRemoved) {
    GitHubRelease noChecksum = release();
    noChecksum.checksumURL.reset();
    UpdateError error = errorOf(download(noChecksum));
    EXPECT_EQ(error.code, 16);
    EXPECT_EQ(error.message(), "Update rejected: no SHA256 checksum asset found in release");
    EXPECT_EQ(server.requests(), QStringList{"/download/" + kAsset}) << "the archive comes first";
    EXPECT_TRUE(leftArchives().isEmpty());

    GitHubRelease untrusted = release();
    untrusted.checksumURL = QUrl("https://checksums.example/" + kAsset + ".sha256");
    error = errorOf(download(untrusted));
    EXPECT_EQ(error.code, 17);
    EXPECT_EQ(error.message(), "Update rejected: checksum URL is not from a trusted HTTPS host");
    EXPECT_TRUE(leftArchives().isEmpty());

    GitHubRelease unsigned_ = release();
    unsigned_.signatureURL.reset();
    EXPECT_EQ(errorOf(download(unsigned_)).code, 16);
    EXPECT_TRUE(leftArchives().isEmpty());
}

TEST_F(DownloadFixture, aTamperedArchiveOrAnErrorPageIsAMismatch) {
    QByteArray tampered = readFile(archive);
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 1);
    serve(kAsset, tampered);
    UpdateError error = errorOf(download(release()));
    EXPECT_EQ(error.code, 15);
    EXPECT_EQ(error.message(),
              QString::fromUtf8("SHA256 checksum mismatch — download may be corrupt or tampered"));
    EXPECT_TRUE(leftArchives().isEmpty());

    serve(kAsset, readFile(archive));
    server.setRoute("/download/" + kAsset + ".sha256", {404, "<html>Not Found</html>"});
    EXPECT_EQ(errorOf(download(release())).code, 15);
    EXPECT_TRUE(leftArchives().isEmpty());
}

TEST_F(DownloadFixture, aChecksumThatCannotBeFetchedLeavesNoArchiveBehind) {
    GitHubRelease release_ = release();
    release_.checksumURL = QUrl("https://127.0.0.1:1/" + kAsset + ".sha256");
    EXPECT_EQ(errorOf(download(release_)).domain, UpdateError::kNetworkDomain);
    EXPECT_TRUE(leftArchives().isEmpty());
    EXPECT_TRUE(entriesStartingWith(installParent.path(), "Dunmar_").isEmpty());
}

// A download that fails says what happened: a redirect the updater will not follow, a server gone
// quiet, a disk without room. Qt's own word for the first two is "Operation canceled", and the
// last one was "Download failed" and nothing more.
TEST_F(DownloadFixture, aFailedDownloadSaysWhatHappened) {
    server.setRoute("/download/" + kAsset, {302, {}, true, "Location: https://evil.example/x.tar.gz\r\n"});
    UpdateError error = errorOf(download(release()));
    EXPECT_EQ(error.domain, UpdateError::kNetworkDomain);
    EXPECT_EQ(error.message(), "redirect to evil.example refused");
    EXPECT_TRUE(leftArchives().isEmpty());

    server.setRoute("/download/" + kAsset, {200, "the first bytes", true, {}, true});
    assetTimeoutMs = 300;
    error = errorOf(download(release()));
    EXPECT_EQ(error.domain, UpdateError::kNetworkDomain);
    EXPECT_EQ(error.message(), "timed out: no data for 0.3 s");
    EXPECT_TRUE(leftArchives().isEmpty());

    // Larger than the 4 KiB a disk without a mount of its own allows (see FullDisk).
    serve(kAsset, QByteArray(64 * 1024, 'x'));
    FullDisk disk;
    disk.fill();
    archiveFolder = disk.path();
    assetTimeoutMs = 60000;
    error = errorOf(download(release()));
    disk.release();
    EXPECT_EQ(error.code, updatecode::kDownloadFailed);
    const char* reason = std::strerror(disk.isRealFileSystem() ? ENOSPC : EFBIG);
    EXPECT_EQ(error.message(), QStringLiteral("Download failed: ") + QString::fromLocal8Bit(reason));
    EXPECT_TRUE(disk.files().isEmpty()) << "a part of the archive was left behind";
}

TEST_F(DownloadFixture, progressIsReportedOnlyWhenTheServerAnnouncesALength) {
    QList<double> progress;
    const auto installed = download(release(), &progress);
    ASSERT_TRUE(std::holds_alternative<InstalledUpdate>(installed))
        << errorOf(installed).message().toStdString();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_TRUE(leftArchives().isEmpty());

    // Installed once; the next run starts from the old install again, its hand-over ended.
    QDir(root).removeRecursively();
    QDir(std::get<InstalledUpdate>(installed).backupPath).removeRecursively();
    QFile::remove(handOverRecordPath(root));
    makeInstall(root, kAppIdentifier, "1.0.0");
    serve(kAsset, readFile(archive), false);
    progress.clear();
    const auto unannounced = download(release(), &progress);
    EXPECT_TRUE(std::holds_alternative<InstalledUpdate>(unannounced))
        << errorOf(unannounced).message().toStdString();
    EXPECT_TRUE(progress.isEmpty());
}

namespace {

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Pending files may have no name (the file systems in use), or must have one from the start (a file
// system without unnamed files).
struct UnnamedAllowed {
    explicit UnnamedAllowed(bool allowed) { pendingfile::setUnnamedAllowed(allowed); }
    ~UnnamedAllowed() { pendingfile::setUnnamedAllowed(true); }
    UnnamedAllowed(const UnnamedAllowed&) = delete;
    UnnamedAllowed& operator=(const UnnamedAllowed&) = delete;
};

// Whether some process holds a lock on the file at `path`.
bool heldByAWriter(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The size of the file in `folder`, named or not, that this process holds open; -1 when none.
qint64 sizeOfFileHeldIn(const QString& folder) {
    const QString prefix = QFileInfo(folder).canonicalFilePath() + "/";
    for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget("/proc/self/fd/" + fd);
        struct stat st {};
        if (target.startsWith(prefix) &&
            ::stat(QFile::encodeName("/proc/self/fd/" + fd).constData(), &st) == 0 && S_ISREG(st.st_mode))
            return st.st_size;
    }
    return -1;
}

// A start of the program: its updater clears what downloads left in `folder`.
void startTheProgramWith(const QString& folder) {
    UpdaterOptions options;
    options.checker.temporaryDirectory = folder;
    Updater updater(std::make_unique<RecordingHost>(), std::move(options));
    updater.applicationDidFinishLaunching();
    QTRY_VERIFY_WITH_TIMEOUT(namesIn(folder).isEmpty(), 30000);
}

} // namespace

// While the archive comes in, the temporary folder holds nothing that a kill could leave there for
// good: no name at all, or on a file system without unnamed files, one pending name that its
// writer holds locked (so that no other start takes it for a leftover). Gone with the download.
TEST_F(DownloadFixture, anArchiveBeingDownloadedHasNoNameAKillCouldLeave) {
    const QByteArray whole = readFile(archive);
    const QByteArray half = whole.left(whole.size() / 2);
    server.setRoute("/download/" + kAsset, {200, half, true, {}, true});
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const UnnamedAllowed mode(unnamed);
        QTemporaryDir folder;
        UpdateCheckerOptions options = checkerOptions(server, folder.path());
        options.assetTimeoutMs = 600000;
        auto checker = std::make_unique<UpdateChecker>(options);
        checker->downloadAndInstall(release(), runningInstall(root), {}, [](UpdateChecker::InstallResult) {});
        [&] { QTRY_COMPARE_WITH_TIMEOUT(sizeOfFileHeldIn(folder.path()), qint64(half.size()), 30000); }();
        const QStringList names = namesIn(folder.path());
        if (unnamed) {
            EXPECT_TRUE(names.isEmpty()) << names.join(", ").toStdString();
        } else {
            ASSERT_EQ(names.size(), 1) << names.join(", ").toStdString();
            EXPECT_TRUE(pendingfile::isPendingName(QFile::encodeName(names.first()).constData()));
            EXPECT_TRUE(heldByAWriter(folder.filePath(names.first())));
            EXPECT_EQ(clearDownloadLeftovers(folder.path()), 0) << "a live download's archive was taken";
        }
        // Gone with the transfer, which ends once the checker has.
        checker.reset();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(sizeOfFileHeldIn(folder.path()), qint64(-1), 30000); }();
        EXPECT_TRUE(namesIn(folder.path()).isEmpty());
    }
}

// A download killed part way (in a child process, with SIGKILL) leaves nothing in the temporary
// folder once the program has started again; nor does what an earlier version left there under its
// own name, once nothing has written to it for long. A file just written there stays.
TEST(DownloadKilled, leavesNothingAfterTheNextStart) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const UnnamedAllowed mode(unnamed);
        QTemporaryDir folder;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            DownloadedArchive archive(folder.path());
            const bool written = archive.append(QByteArray(1 << 20, 'x'));
            const char word = written ? '1' : '0';
            if (::write(ready[1], &word, 1) != 1) _exit(2);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char word = 0;
        EXPECT_EQ(::read(ready[0], &word, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(word, '1');
        EXPECT_EQ(namesIn(folder.path()).size(), unnamed ? 0 : 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const QString earlier = folder.filePath("Dunmar_update_0C4A41E3-2F55-4C52-9C1A-7A1B5E3F9D10.tar.gz");
        writeFile(earlier, QByteArray(4096, 'y'));
        const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(earlier).constData(), times, 0), 0);
        startTheProgramWith(folder.path());

        const QString fresh = folder.filePath("Dunmar_update_5B0D6E2A-1C3F-4E7B-8A9D-2F4C6E8A0B1C.tar.gz");
        writeFile(fresh, "being written");
        EXPECT_EQ(clearDownloadLeftovers(folder.path()), 0);
        EXPECT_TRUE(QFile::exists(fresh)) << "an archive an earlier version may still be writing";
    }
}
