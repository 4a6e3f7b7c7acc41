// Two installs in one folder ("opt/dunmar" and "opt/dunmar-beta"): each keeps its hand-over record,
// verdict, backup and extraction beside itself under names of its own, so that a start, an update
// or a rollback of the one never reads, removes or names what the other left.
#include "UpdaterTestSupport.h"
#include "updater/HandOverRecord.h"
#include "updater/InstallLeftovers.h"
#include "updater/InstallSiblings.h"
#include "updater/Installer.h"
#include "updater/ProcessIdentity.h"

#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace updatertest;

namespace {

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Everything in `folder` but the install `except`, byte for byte.
QMap<QString, QByteArray> everythingBut(const QString& folder, const QString& except) {
    QMap<QString, QByteArray> result;
    for (const QString& name : namesIn(folder)) {
        if (name == except) continue;
        const QString path = folder + "/" + name;
        if (QFileInfo(path).isDir()) {
            const QMap<QString, QByteArray> tree = snapshot(path);
            for (auto it = tree.begin(); it != tree.end(); ++it) result[name + "/" + it.key()] = *it;
            result[name] = "dir";
        } else {
            result[name] = readFile(path);
        }
    }
    return result;
}

// An install at `root` left mid-hand-over by an update to 1.2.0 whose watcher was killed before the
// new copy came up: the new version in place, the old one as its backup, and its record.
void leaveMidHandOver(const QString& root) {
    makeInstall(root, kAppIdentifier, "1.2.0");
    const QString backup = handOverBackupPath(root, "5E1F");
    makeInstall(backup, kAppIdentifier, "1.0.0");
    ASSERT_TRUE(writeHandOverRecord(
        root,
        {"5E1F", QFileInfo(root).fileName(), "1.0.0", "1.2.0", manifestDigest(backup), {}, endedProcess()}));
}

QString versionAt(const QString& root) {
    const std::optional<InstallManifest> manifest = readInstallManifest(root);
    return manifest ? manifest->version : QString();
}

} // namespace

// One install left mid-hand-over; the other beside it starts (and is told nothing), updates, and is
// rolled back, none of which touches the first one's hand-over; the first one's next start then
// finishes its own. Names that begin alike, hold the separator, odd characters, or run long.
TEST(InstallsSideBySide, oneLeftMidHandOverTheOtherStartsUpdatesAndRollsBackAlone) {
    const QString longName = QString(150, 'd');
    const std::pair<QString, QString> pairs[] = {
        {"dunmar", "dunmar-beta"},  {"dunmar-beta", "dunmar"},        {"dunmar", "dunmar_x"},
        {"dunmar_x", "dunmar"},     {"dunmar.old", "dunmar"},         {"dün mar", "dunmar"},
        {"dunmar%5Fx", "dunmar_x"}, {longName + "a", longName + "b"},
    };
    for (const auto& [left, other] : pairs) {
        SCOPED_TRACE((left + " beside " + other).toStdString());
        QTemporaryDir dir;
        const QString parent = dir.filePath("opt");
        const QString leftRoot = parent + "/" + left;
        const QString root = parent + "/" + other;
        leaveMidHandOver(leftRoot);
        makeInstall(root, kAppIdentifier, "1.0.0");
        const QMap<QString, QByteArray> before = snapshot(root);
        const QMap<QString, QByteArray> leftBehind = everythingBut(parent, other);

        const LeftoverReport started = resolveInstallLeftovers(root, std::nullopt);
        EXPECT_FALSE(started.anything()) << started.notice()().toStdString();
        EXPECT_EQ(everythingBut(parent, other), leftBehind);

        const QString archive = dir.filePath("update.tar.gz");
        writeTarGz(archive, installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n"));
        const auto result =
            installUpdate({archive, sign(archive), signingKey().publicKey, root, kAppIdentifier, "v1.2.0"});
        const auto* installed = std::get_if<InstalledUpdate>(&result);
        ASSERT_TRUE(installed) << std::get<UpdateError>(result).message().toStdString();
        EXPECT_EQ(versionAt(root), "1.2.0");
        EXPECT_EQ(readHandOverRecord(root).record.install, other);
        EXPECT_EQ(readHandOverRecord(leftRoot).record.install, left);

        EXPECT_EQ(rollBackUpdate(*installed), std::nullopt);
        EXPECT_EQ(snapshot(root), before);
        EXPECT_EQ(everythingBut(parent, other), leftBehind) << "the other install's hand-over was touched";

        // The first install's own start finishes its hand-over, and leaves the other alone.
        const QString said = resolveInstallLeftovers(leftRoot, std::nullopt).notice()();
        EXPECT_TRUE(said.contains("The update to 1.2.0 was not finished: version 1.0.0 was put back"))
            << said.toStdString();
        EXPECT_EQ(versionAt(leftRoot), "1.0.0");
        EXPECT_EQ(snapshot(root), before);
        QStringList both{left, other};
        both.sort();
        EXPECT_EQ(namesIn(parent), both);
    }
}

// A start of one install while the other's hand-over is under way says nothing and leaves it; its
// own leftovers (an extraction, a removal cut short, a record's pending copy) go, the other's stay.
TEST(InstallsSideBySide, aStartClearsOnlyItsOwnLeftovers) {
    QTemporaryDir dir;
    const QString parent = dir.filePath("opt");
    const QString beta = parent + "/dunmar-beta";
    const QString root = parent + "/dunmar";
    makeInstall(beta, kAppIdentifier, "1.2.0");
    const QString backup = handOverBackupPath(beta, "A");
    makeInstall(backup, kAppIdentifier, "1.0.0");
    ASSERT_TRUE(writeHandOverRecord(
        beta,
        {"A", "dunmar-beta", "1.0.0", "1.2.0", manifestDigest(backup), {}, *processIdentity(::getpid())}));
    const InstallSiblings others(beta);
    QDir().mkpath(others.fresh(SiblingKind::extract) + "/dunmar");
    writeFile(others.fresh(SiblingKind::discard), "part of a record");
    const QMap<QString, QByteArray> betas = everythingBut(parent, "dunmar");
    makeInstall(root, kAppIdentifier, "1.0.0");
    const InstallSiblings own(root);
    QDir().mkpath(own.fresh(SiblingKind::extract) + "/dunmar/themes");
    writeFile(own.fresh(SiblingKind::discard), "part of a record");

    const LeftoverReport report = resolveInstallLeftovers(root, std::nullopt);
    EXPECT_EQ(report.removed.size(), 2) << report.notice()().toStdString();
    EXPECT_FALSE(report.underWay) << "the other install's hand-over was named";
    for (const QString& name : report.removed) EXPECT_TRUE(own.classify(name)) << name.toStdString();
    EXPECT_FALSE(report.notice()().contains("dunmar-beta")) << report.notice()().toStdString();
    QStringList left = namesIn(parent);
    left.removeAll("dunmar");
    EXPECT_EQ(everythingBut(parent, "dunmar"), betas) << left.join(", ").toStdString();

    // The other install's own start sees its hand-over under way.
    const LeftoverReport betaStart = resolveInstallLeftovers(beta, std::nullopt);
    ASSERT_TRUE(betaStart.underWay);
    EXPECT_EQ(betaStart.underWay->toVersion, "1.2.0");
}

// Earlier versions kept one record for every install of the folder ("Dunmar_handover.json"): it is
// honoured by the install it names, and by no other, which neither touches nor names it; one that
// cannot be read belongs to no install for sure, and is left alone by all.
TEST(InstallsSideBySide, theSharedRecordOfEarlierVersionsCountsOnlyForTheInstallItNames) {
    QTemporaryDir dir;
    const QString parent = dir.filePath("opt");
    const QString root = parent + "/dunmar";
    const QString beta = parent + "/dunmar-beta";
    makeInstall(root, kAppIdentifier, "1.2.0");
    makeInstall(beta, kAppIdentifier, "1.0.0");
    const QString sharedBackup = parent + "/" + kBackupPrefix + "OLD";
    makeInstall(sharedBackup, kAppIdentifier, "1.0.0");
    const QString shared = parent + "/" + kSharedHandOverRecordName;
    // As an earlier version wrote it, naming "dunmar", with its watcher gone.
    const ProcessIdentity gone = endedProcess();
    writeFile(shared, "{\"id\": \"OLD\", \"install\": \"dunmar\", \"from\": \"1.0.0\", \"to\": \"1.2.0\", "
                      "\"fromManifest\": \"" +
                          manifestDigest(sharedBackup) +
                          "\", \"staged\": \"\", \"owner\": {\"pid\": " + QByteArray::number(gone.pid) +
                          ", \"start\": \"" + QByteArray::number(gone.startTicks) + "\", \"boot\": \"" +
                          gone.bootId.toUtf8() + "\"}}");
    const QMap<QString, QByteArray> allButBeta = everythingBut(parent, "dunmar-beta");

    const LeftoverReport betaStart = resolveInstallLeftovers(beta, std::nullopt);
    EXPECT_FALSE(betaStart.anything()) << betaStart.notice()().toStdString();
    EXPECT_EQ(everythingBut(parent, "dunmar-beta"), allButBeta);

    const QString said = resolveInstallLeftovers(root, std::nullopt).notice()();
    EXPECT_TRUE(said.contains("The update to 1.2.0 was not finished: version 1.0.0 was put back"))
        << said.toStdString();
    EXPECT_EQ(versionAt(root), "1.0.0");
    EXPECT_EQ(namesIn(parent), (QStringList{"dunmar", "dunmar-beta"}));

    writeFile(shared, "{\"id\": \"OLD\", \"inst");
    for (const QString& install : {root, beta}) {
        const LeftoverReport report = resolveInstallLeftovers(install, std::nullopt);
        EXPECT_FALSE(report.anything()) << report.notice()().toStdString();
    }
    EXPECT_TRUE(QFile::exists(shared));
}

// Every name any install gives a thing beside itself, of every kind the code lists: it is that
// install's and no other's, whatever the two names hold, and within the file system's limit.
TEST(InstallsSideBySide, everyNameBesideAnInstallIsThatInstallsAlone) {
    const QByteArray longName(255, 'd');
    const QList<QByteArray> names = {
        "dunmar",
        "dunmar-beta",
        "dunmar_x",
        "dunmar%5Fx",
        "dunmar.",
        ".dunmar",
        "d",
        "dün mar",
        "\xff\xfe",
        "\xff\xfd",
        longName,
        longName.left(254) + "e",
        QByteArray(97, 'x'),
        QByteArray(96, 'x'),
        QByteArray(62, 'x') + "__",
        QByteArray(63, 'x') + "__",
    };
    for (const QByteArray& name : names) {
        for (const SiblingKindName& kind : siblingKinds()) {
            const QString tagged = kind.prefix + InstallSiblings::tagOf(name) + "_" + QString(36, 'F');
            EXPECT_LE(QFile::encodeName(tagged).size(), 255) << name.toHex().toStdString();
            for (const QByteArray& other : names) {
                if (other == name) continue;
                EXPECT_NE(InstallSiblings::tagOf(name), InstallSiblings::tagOf(other))
                    << name.toHex().toStdString() << " " << other.toHex().toStdString();
                EXPECT_FALSE(tagged.startsWith(kind.prefix + InstallSiblings::tagOf(other) + "_"));
            }
        }
    }
    // The names a real install makes, read back by it and by nobody else.
    const InstallSiblings dunmar("/opt/dunmar");
    const InstallSiblings beta("/opt/dunmar-beta");
    for (const SiblingKindName& kind : siblingKinds()) {
        const QString made = QFileInfo(dunmar.path(kind.kind, "1D")).fileName();
        const std::optional<SiblingName> read = dunmar.classify(made);
        ASSERT_TRUE(read) << made.toStdString();
        EXPECT_EQ(read->kind, kind.kind);
        EXPECT_FALSE(read->shared);
        EXPECT_FALSE(beta.classify(made)) << made.toStdString();
        EXPECT_TRUE(InstallSiblings::isAnySibling(made));
    }
}

// A record of this install that cannot be read is named, with what to do with it, at a start and
// by an update it stops; never "start again", which finds the same record.
TEST(HandOverRecordUnreadable, isNamedWithWhatToDoWithIt) {
    QTemporaryDir dir;
    const QString root = dir.filePath("opt/dunmar");
    makeInstall(root, kAppIdentifier, "1.0.0");
    const QString record = handOverRecordPath(root);
    writeFile(record, "{\"id\": \"A\", \"install\": ");

    const QString said = resolveInstallLeftovers(root, std::nullopt).notice()();
    EXPECT_TRUE(said.contains(record)) << said.toStdString();
    EXPECT_TRUE(said.contains("remove that file")) << said.toStdString();

    const QString archive = dir.filePath("update.tar.gz");
    writeTarGz(archive, installEntries("dunmar", kAppIdentifier, "1.2.0", "#!/bin/sh\n"));
    const auto result =
        installUpdate({archive, sign(archive), signingKey().publicKey, root, kAppIdentifier, "v1.2.0"});
    ASSERT_TRUE(std::holds_alternative<UpdateError>(result));
    const QString refused = std::get<UpdateError>(result).message();
    EXPECT_TRUE(refused.contains(record)) << refused.toStdString();
    EXPECT_TRUE(refused.contains("remove that file")) << refused.toStdString();
    EXPECT_FALSE(refused.contains("start Dunmar again")) << refused.toStdString();
    EXPECT_EQ(readFile(record), "{\"id\": \"A\", \"install\": ");
    EXPECT_EQ(versionAt(root), "1.0.0");
}
