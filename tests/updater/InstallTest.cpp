// Installing a verified archive in place of a temporary install: the signature and the entries are
// checked before anything is written, and every failure leaves the old install byte-identical.
#include "UpdaterTestSupport.h"
#include "support/FullDisk.h"
#include "updater/ArchiveExtractor.h"
#include "updater/HandOverRecord.h"
#include "updater/InstallSteps.h"
#include "updater/Installer.h"
#include "updater/MinisignVerifier.h"

#include <QDir>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace updatertest;

namespace {

struct InstallFixture : testing::Test {
    QTemporaryDir temp;
    QTemporaryDir parentDir;
    QString parent = parentDir.path();
    QString root = parent + "/dunmar";
    QString archive = temp.filePath("Dunmar_update_test.tar.gz");
    QMap<QString, QByteArray> before;

    void SetUp() override {
        makeInstall(root, kAppIdentifier, "1.0.0");
        before = snapshot(root);
    }
    InstallRequest request(const QList<TarEntry>& entries, const SigningKey& key = signingKey(),
                           const QString& running = kAppIdentifier, const QString& tag = "v1.2.0") {
        writeTarGz(archive, entries);
        return {archive, sign(archive, key), signingKey().publicKey, root, running, tag};
    }
    static UpdateError errorOf(const std::variant<InstalledUpdate, UpdateError>& result) {
        const auto* error = std::get_if<UpdateError>(&result);
        return error ? *error : UpdateError{"none", -1, "(installed)"};
    }
    // The old install as it was, nothing left beside it, and the archive gone.
    void expectUntouched() {
        EXPECT_EQ(snapshot(root), before);
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"dunmar"});
        EXPECT_FALSE(QFile::exists(archive));
    }
};

} // namespace

TEST_F(InstallFixture, aGoodArchiveReplacesTheInstallAndKeepsTheOldOneAsBackup) {
    const auto result =
        installUpdate(request(installEntries("dunmar-1.2.0", kAppIdentifier, "1.2.0", "#!/bin/sh\n")));
    ASSERT_TRUE(std::holds_alternative<InstalledUpdate>(result)) << errorOf(result).message().toStdString();
    const InstalledUpdate installed = std::get<InstalledUpdate>(result);
    EXPECT_EQ(installed.executablePath, root + "/Dunmar");
    EXPECT_EQ(readInstallManifest(root)->version, "1.2.0");
    EXPECT_TRUE(QFileInfo(root + "/Dunmar").isExecutable()) << "the executable bit survives extraction";
    EXPECT_EQ(snapshot(installed.backupPath), before);
    EXPECT_EQ(QFileInfo(installed.backupPath).absolutePath(), parent) << "the backup lies beside the install";
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_TRUE(entriesStartingWith(parent, kExtractPrefix).isEmpty());

    // The failed start of the new copy puts the old one back.
    EXPECT_FALSE(rollBackUpdate(installed));
    EXPECT_EQ(snapshot(root), before);
    EXPECT_FALSE(QFile::exists(installed.backupPath));
}

// An install named through a link ("dunmar" leading to "dunmar-1.0.0") is updated where it lies, and
// its rollback puts the old version back there; the link stays. Before, the link itself was swapped
// for the new version and the rollback refused the link it kept as the backup.
TEST_F(InstallFixture, anInstallReachedThroughALinkIsUpdatedAndRolledBackWhereItLies) {
    const QString real = parent + "/dunmar-1.0.0";
    ASSERT_TRUE(QDir().rename(root, real));
    ASSERT_TRUE(QFile::link(real, root));
    const auto result =
        installUpdate(request(installEntries("dunmar-1.2.0", kAppIdentifier, "1.2.0", "#!/bin/sh\n")));
    ASSERT_TRUE(std::holds_alternative<InstalledUpdate>(result)) << errorOf(result).message().toStdString();
    const InstalledUpdate installed = std::get<InstalledUpdate>(result);
    EXPECT_EQ(installed.installRoot, real);
    EXPECT_EQ(QFileInfo(root).symLinkTarget(), real);
    EXPECT_EQ(readInstallManifest(root)->version, "1.2.0");

    EXPECT_EQ(rollBackUpdate(installed), std::nullopt);
    EXPECT_EQ(QFileInfo(root).symLinkTarget(), real);
    EXPECT_EQ(snapshot(real), before);
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"dunmar", "dunmar-1.0.0"}));
}

TEST_F(InstallFixture, aSignatureOfAnotherKeyOrAnotherFileIsRefusedBeforeExtraction) {
    const QList<TarEntry> good = installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n");
    auto result = installUpdate(request(good, otherSigningKey()));
    EXPECT_EQ(errorOf(result).code, 9);
    EXPECT_EQ(errorOf(result).message(), QString::fromUtf8("Signature verification failed — update aborted"));
    expectUntouched();

    InstallRequest swapped = request(good);
    writeTarGz(archive, installEntries("dunmar", kAppIdentifier, "6.6.6", "#!/bin/sh\nrm -rf ~\n"));
    EXPECT_EQ(errorOf(installUpdate(swapped)).code, 9);
    expectUntouched();

    InstallRequest garbled = request(good);
    garbled.signature.replace(100, 4, "AAAA");
    EXPECT_EQ(errorOf(installUpdate(garbled)).code, 9);
    expectUntouched();
}

TEST_F(InstallFixture, entriesThatLeaveTheFolderAreRefusedBeforeAnythingIsWritten) {
    const QString outside = parent + "/escaped";
    const QList<QList<TarEntry>> archives = {
        {{TarEntry::Kind::file, "dunmar/../../escaped", "x", 0644, {}}},
        {{TarEntry::Kind::file, parent + "/escaped", "x", 0644, {}}},
        {{TarEntry::Kind::symlink, "dunmar/link", {}, 0777, "../../.."}},
        {{TarEntry::Kind::symlink, "dunmar/link", {}, 0777, parent}},
        {{TarEntry::Kind::hardlink, "dunmar/hard", {}, 0644, "../escaped"}},
        // Inside the archive, outside the install: once in place, beside it.
        {{TarEntry::Kind::symlink, "dunmar/sib", {}, 0777, "../otherapp/secret"}},
        {{TarEntry::Kind::symlink, "dunmar/b", {}, 0777, ".."}},
        {{TarEntry::Kind::symlink, "dunmar/themes/up", {}, 0777, "../.."}},
        // Climbing back out through a name that another entry could make a link.
        {{TarEntry::Kind::symlink, "dunmar/x", {}, 0777, "themes/../../y"}},
    };
    for (const QList<TarEntry>& bad : archives) {
        const auto result =
            installUpdate(request(installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n") + bad));
        EXPECT_EQ(errorOf(result).code, 3) << bad.first().path.toStdString();
        EXPECT_TRUE(errorOf(result).message().startsWith("Extraction failed: "))
            << errorOf(result).message().toStdString();
        EXPECT_FALSE(QFile::exists(outside));
        expectUntouched();
    }
}

// Links that lead to another place inside the install are what a release may hold.
TEST_F(InstallFixture, linksThatStayInsideTheInstallAreKept) {
    const auto result = installUpdate(request(
        installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n") +
        QList<TarEntry>{{TarEntry::Kind::symlink, "dunmar/current-theme", {}, 0777, "themes/prompt.sh"},
                        {TarEntry::Kind::symlink, "dunmar/themes/manifest", {}, 0777, "../bundle.json"},
                        {TarEntry::Kind::symlink, "dunmar/themes/here", {}, 0777, "./prompt.sh"}}));
    ASSERT_TRUE(std::holds_alternative<InstalledUpdate>(result)) << errorOf(result).message().toStdString();
    EXPECT_EQ(readFile(root + "/current-theme"), "echo 1.2.0\n");
    EXPECT_FALSE(rollBackUpdate(std::get<InstalledUpdate>(result)));
    expectUntouched();
}

// A file the manifest lists that the archive lacks, or holds with other bytes: no whole install.
TEST_F(InstallFixture, anArchiveWhoseInstallIsNotWholeByItsManifestIsRefused) {
    QList<TarEntry> missing = installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n");
    missing.removeLast();
    EXPECT_EQ(errorOf(installUpdate(request(missing))).message(),
              "Extraction failed: themes/prompt.sh is missing");
    expectUntouched();
    QList<TarEntry> damaged = installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n");
    damaged.last().content = "echo 6.6.6\n";
    EXPECT_EQ(errorOf(installUpdate(request(damaged))).message(),
              "Extraction failed: themes/prompt.sh is damaged");
    expectUntouched();
}

TEST_F(InstallFixture, theNewInstallMustBeWholeAndCarryAnAcceptedIdentifier) {
    EXPECT_EQ(errorOf(installUpdate(request({{TarEntry::Kind::file, "readme", "x", 0644, {}}}))).code, 4);
    expectUntouched();

    QList<TarEntry> noExecutable = installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n");
    noExecutable[2].mode = 0644;
    EXPECT_EQ(errorOf(installUpdate(request(noExecutable))).message(),
              QString::fromUtf8("Invalid install — no executable"));
    expectUntouched();

    struct Case {
        QString running;
        QString incoming;
        bool accepted;
    };
    const Case cases[] = {
        {kAppIdentifier, "com.other.app", false},
        {kAppIdentifier, QString(), false}, // a manifest without an identifier proves nothing
        {kAppIdentifier, kLegacyAppIdentifier, false},
        {kLegacyAppIdentifier, kAppIdentifier, true},
    };
    for (const Case& c : cases) {
        const auto result = installUpdate(
            request(installEntries("dunmar", c.incoming, "1.2.0", "#!/bin/sh\n"), signingKey(), c.running));
        if (c.accepted) {
            ASSERT_TRUE(std::holds_alternative<InstalledUpdate>(result))
                << errorOf(result).message().toStdString();
            EXPECT_FALSE(rollBackUpdate(std::get<InstalledUpdate>(result)));
        } else {
            EXPECT_EQ(errorOf(result).message(),
                      QString::fromUtf8("Install identifier mismatch — update aborted"))
                << c.incoming.toStdString();
        }
        expectUntouched();
    }
}

TEST_F(InstallFixture, theArchivesVersionMustBeTheReleasesTag) {
    struct Case {
        QString manifestVersion;
        QString tag;
        bool accepted;
    };
    const Case cases[] = {
        {"1.2.0", "v1.2.0", true},   {"1.2.0", "1.2.0", true},
        {"1.0.0", "v1.3.0", false}, // an old signed archive served under a newer tag
        {"1.3.0", "v1.2.0", false},  {QString(), "v1.2.0", false},
        {"1.2.0", QString(), false},
    };
    for (const Case& c : cases) {
        const auto result =
            installUpdate(request(installEntries("dunmar", kAppIdentifier, c.manifestVersion, "#!/bin/sh\n"),
                                  signingKey(), kAppIdentifier, c.tag));
        if (c.accepted) {
            ASSERT_TRUE(std::holds_alternative<InstalledUpdate>(result))
                << errorOf(result).message().toStdString();
            EXPECT_FALSE(rollBackUpdate(std::get<InstalledUpdate>(result)));
        } else {
            EXPECT_EQ(errorOf(result).code, 9)
                << c.manifestVersion.toStdString() << " " << c.tag.toStdString();
            EXPECT_TRUE(errorOf(result).message().startsWith("Version mismatch"))
                << errorOf(result).message().toStdString();
        }
        expectUntouched();
    }
}

TEST_F(InstallFixture, anArchiveThatUnpacksPastItsLimitIsRefusedBeforeFillingTheDisk) {
    // 64 MiB of zeros pack into a few kilobytes: far past ten times the archive.
    const auto result = installUpdate(request(
        installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n") +
        QList<TarEntry>{{TarEntry::Kind::file, "dunmar/zeros.bin", QByteArray(64 << 20, '\0'), 0644, {}}}));
    EXPECT_EQ(errorOf(result).code, 3);
    EXPECT_TRUE(errorOf(result).message().contains("unpacks to more than"))
        << errorOf(result).message().toStdString();
    expectUntouched();
    EXPECT_TRUE(entriesStartingWith(parent, kExtractPrefix).isEmpty());
}

// A member of 4 GB that is all hole but its last byte packs into almost nothing; it is refused with
// the limit that applies, not with a limit rounded down to nothing.
TEST_F(InstallFixture, aHugeSparseMemberIsRefusedWithTheRealLimit) {
    InstallRequest r =
        request(installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n") +
                QList<TarEntry>{{TarEntry::Kind::file, "dunmar/sparse.bin", "x", 0644, {}, 4LL << 30}});
    const qint64 limit = unpackedLimitFor(archive);
    ASSERT_LT(limit, 1 << 20);
    QString kilobytes = QString::number(double(limit) / 1024.0, 'f', 1);
    if (kilobytes.endsWith(".0")) kilobytes.chop(2);
    const auto result = installUpdate(r);
    EXPECT_EQ(errorOf(result).code, 3);
    EXPECT_EQ(errorOf(result).message(),
              "Extraction failed: the archive unpacks to more than " + kilobytes + " KB");
    expectUntouched();
}

TEST(ArchiveLimits, theRatioToTheArchiveNeverPassesTheCeiling) {
    QTemporaryDir dir;
    const QString small = dir.filePath("small.tar.gz");
    writeFile(small, QByteArray(1000, 'x'));
    EXPECT_EQ(unpackedLimitFor(small), 1000 * kMaxUnpackRatio);
    const QString huge = dir.filePath("huge.tar.gz");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kMaxUnpackedBytes)); // sparse: no room taken
    file.close();
    EXPECT_EQ(unpackedLimitFor(huge), kMaxUnpackedBytes);

    // Past the ceiling given, extraction stops part way and says so, even with an incompressible
    // entry that the ratio would let through.
    QByteArray noise(2 << 20, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const QString archive = dir.filePath("a.tar.gz");
    writeTarGz(archive, {{TarEntry::Kind::file, "dunmar/noise.bin", noise, 0644, {}}});
    EXPECT_FALSE(extractArchive(archive, dir.filePath("out1"), 4 << 20));
    const std::optional<ExtractFailure> refused = extractArchive(archive, dir.filePath("out2"), 1 << 20);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->reason.contains("unpacks to more than")) << refused->reason.toStdString();
}

TEST_F(InstallFixture, aReadOnlyParentFailsWithCode6BeforeAnythingMoves) {
    // As root, permission bits do not stop writes: the parent is then a file system mounted
    // read-only.
    QTemporaryDir mountDir;
    bool mounted = false;
    if (::geteuid() == 0) {
        const QByteArray at = QFile::encodeName(mountDir.path());
        ASSERT_EQ(::mount("tmpfs", at.constData(), "tmpfs", 0, "size=1m"), 0);
        mounted = true;
        parent = mountDir.path();
        root = parent + "/dunmar";
        makeInstall(root, kAppIdentifier, "1.0.0");
        before = snapshot(root);
        ASSERT_EQ(::mount("tmpfs", at.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
    } else {
        QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner);
    }
    const auto result =
        installUpdate(request(installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n")));
    EXPECT_EQ(errorOf(result).code, 6);
    EXPECT_EQ(errorOf(result).message(), "No write permission at " + parent);
    expectUntouched();
    if (mounted)
        ::umount2(QFile::encodeName(mountDir.path()).constData(), MNT_DETACH);
    else
        QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

namespace {

// Every mount below `folder` goes (the newest first), wherever an update may have moved it.
void detachMountsBelow(const QString& folder) {
    QStringList points;
    for (const QByteArray& line : readFile("/proc/self/mountinfo").split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && QFile::decodeName(fields[4]).startsWith(folder + "/"))
            points.prepend(QFile::decodeName(fields[4]));
    }
    for (const QString& point : points) ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
}

// `folder` made read-only for this process and back: as root, whom permission bits do not stop,
// by a read-only mount of the folder onto itself; else by its mode. The mount goes wherever below
// `within` an update may have moved it.
class ReadOnlyFolder {
public:
    ReadOnlyFolder(const QString& folder, const QString& within) : folder_(folder), within_(within) {
        const QByteArray at = QFile::encodeName(folder);
        if (::geteuid() == 0) {
            EXPECT_EQ(::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr), 0)
                << std::strerror(errno);
            EXPECT_EQ(::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
                << std::strerror(errno);
        } else {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    ~ReadOnlyFolder() {
        if (::geteuid() == 0)
            detachMountsBelow(within_);
        else
            QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                               QFile::ExeOther);
    }

private:
    QString folder_;
    QString within_;
};

} // namespace

// The parent may be written, but not a place the swap or the hand-over's end writes: the install's
// own folder (it moves into and out of the extraction folder) or a folder inside it (the old version
// is removed from there). The update is refused before anything is unpacked, naming that folder.
TEST_F(InstallFixture, aReadOnlyPlaceTheSwapWritesIsNamedBeforeAnythingIsUnpacked) {
    for (const QString& inside : {QString(), QStringLiteral("/themes")}) {
        const QString place = root + inside;
        SCOPED_TRACE(place.toStdString());
        int unpacked = 0;
        installsteps::setSeam([&unpacked](const char* step, const QString&) {
            if (std::strcmp(step, "extract") == 0) ++unpacked;
        });
        const InstallRequest r = request(installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n"));
        std::variant<InstalledUpdate, UpdateError> result = UpdateError{};
        {
            const ReadOnlyFolder readOnly(place, parent);
            result = installUpdate(r);
        }
        installsteps::setSeam({});
        EXPECT_EQ(unpacked, 0);
        EXPECT_EQ(errorOf(result).code, 6);
        EXPECT_EQ(errorOf(result).message(), "No write permission at " + place);
        expectUntouched();
    }
}

TEST_F(InstallFixture, anExtractionThatRunsOutOfRoomPartWayLeavesTheOldInstall) {
    FullDisk disk;
    parent = disk.path();
    root = parent + "/dunmar";
    makeInstall(root, kAppIdentifier, "1.0.0");
    before = snapshot(root);
    QByteArray big(256 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
    InstallRequest r =
        request(installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n") +
                QList<TarEntry>{{TarEntry::Kind::file, "dunmar/resources.bin", big, 0644, {}}});
    disk.fill();
    const auto result = installUpdate(r);
    disk.release();
    EXPECT_EQ(errorOf(result).code, 3) << errorOf(result).message().toStdString();
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(entriesStartingWith(parent, kExtractPrefix).isEmpty());
    EXPECT_TRUE(entriesStartingWith(parent, kBackupPrefix).isEmpty());
}

// A disk without room for the new version is named with what the update needs and what is free:
// found before extraction when the system says how much room is left, and when something else
// fills the disk while the archive is unpacked.
TEST_F(InstallFixture, aFullDiskIsNamedWithTheRoomNeededAndLeavesTheOldInstall) {
    struct Case {
        const char* name;
        int dataBytes;       // an incompressible file of the new version
        bool fillsMeanwhile; // the disk fills once the extraction begins
    };
    const Case cases[] = {
        {"too small from the start", 256 * 1024, false},
        {"filled while extracting", 20 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullDisk disk;
        if (!disk.isRealFileSystem()) GTEST_SKIP() << "a small file system of its own needs root to mount";
        parent = disk.path();
        root = parent + "/dunmar";
        makeInstall(root, kAppIdentifier, "1.0.0");
        before = snapshot(root);
        QByteArray data(c.dataBytes, '\0');
        quint32 x = 2463534242u;
        for (char& byte : data) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            byte = static_cast<char>(x);
        }
        const InstallRequest r =
            request(installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n") +
                    QList<TarEntry>{{TarEntry::Kind::file, "dunmar/resources.bin", data, 0644, {}}});
        installsteps::setSeam([&disk, &c](const char* step, const QString&) {
            if (c.fillsMeanwhile && std::strcmp(step, "extract") == 0) disk.fill();
        });
        const auto result = installUpdate(r);
        installsteps::setSeam({});
        disk.release();
        const QString said = errorOf(result).message();
        const QRegularExpression shape(
            "^No space left on the install's disk \\(needs ([0-9.]+) MB, ([0-9.]+) MB free\\)$");
        const QRegularExpressionMatch match = shape.match(said);
        ASSERT_TRUE(match.hasMatch()) << said.toStdString();
        EXPECT_GT(match.captured(1).toDouble(), match.captured(2).toDouble()) << said.toStdString();
        EXPECT_EQ(errorOf(result).code, 3);
        expectUntouched();
    }
}

// A disk that fills while the new version is checked (after it was unpacked): the record of the
// update cannot be written, and that is what is said, naming it; nothing has moved. Before, the
// message said only "No space left on device".
TEST_F(InstallFixture, aDiskThatFillsDuringTheCheckNamesTheRecordItCouldNotWrite) {
    FullDisk disk;
    if (!disk.isRealFileSystem()) GTEST_SKIP() << "a small file system of its own needs root to mount";
    parent = disk.path();
    root = parent + "/dunmar";
    makeInstall(root, kAppIdentifier, "1.0.0");
    before = snapshot(root);
    const InstallRequest r = request(installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n"));
    installsteps::setSeam([&disk](const char* step, const QString&) {
        if (std::strcmp(step, "check") == 0) disk.fill();
    });
    const auto result = installUpdate(r);
    installsteps::setSeam({});
    disk.release();
    EXPECT_EQ(errorOf(result).message(),
              "Failed to move old install: the record of this update could not be written at " +
                  handOverRecordPath(root) + " (" + QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                  "); the install is as it was");
    expectUntouched();
}

TEST(UpdateBackup, onlyABackupBesideTheInstallIsRemoved) {
    QTemporaryDir dir;
    const QString root = dir.filePath("dunmar");
    makeInstall(root, kAppIdentifier, "1.2.0");
    const QString backup = dir.filePath(kBackupPrefix + "X");
    const QString stranger = dir.filePath("projects");
    QDir().mkpath(backup);
    QDir().mkpath(stranger);
    EXPECT_FALSE(removeUpdateBackup(stranger, root));
    EXPECT_FALSE(removeUpdateBackup(root, root));
    EXPECT_FALSE(removeUpdateBackup(dir.filePath("dunmar/" + kBackupPrefix + "Y"), root));
    EXPECT_TRUE(QFileInfo::exists(stranger));
    EXPECT_TRUE(removeUpdateBackup(backup, root));
    EXPECT_FALSE(QFileInfo::exists(backup));
}
