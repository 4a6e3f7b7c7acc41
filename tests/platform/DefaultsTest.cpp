#include "platform/Defaults.h"

#include "support/FullDisk.h"
#include "support/QtWarnings.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Bytes this thread has handed to write() so far (the kernel counts them per thread).
qint64 bytesWrittenByThisThread() {
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DefaultsTest : public testing::Test {
protected:
    QString path() const { return dir.filePath("conf/defaults.json"); }
    QTemporaryDir dir;
};
} // namespace

TEST_F(DefaultsTest, ValuesKeepTheirTypesAcrossASaveAndALoad) {
    const QVariantMap nested{{"w", 860.0}, {"n", 3}, {"names", QVariantList{"a", true, 2.5}}};
    {
        Defaults d(path());
        d.setValue("s", QString("text"));
        d.setValue("i", 42);
        d.setValue("big", qint64(1) << 40);
        d.setValue("d", 14.0);
        d.setValue("frac", 0.99);
        d.setValue("b", false);
        d.setValue("a", QVariantList{1, 2.0, "x"});
        d.setValue("m", nested);
        ASSERT_TRUE(d.synchronize());
    }
    Defaults d(path());
    EXPECT_EQ(d.object("s").typeId(), QMetaType::QString);
    EXPECT_EQ(d.object("i").typeId(), QMetaType::LongLong);
    EXPECT_EQ(d.integer("big"), qint64(1) << 40);
    EXPECT_EQ(d.object("d").typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(d.doubleValue("d"), 14.0);
    EXPECT_DOUBLE_EQ(d.doubleValue("frac"), 0.99);
    EXPECT_EQ(d.object("b").typeId(), QMetaType::Bool);
    EXPECT_FALSE(d.boolean("b"));
    const QVariantList a = d.array("a");
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(a[1].typeId(), QMetaType::Double);
    EXPECT_EQ(a[2].toString(), "x");
    const QVariantMap m = d.dictionary("m");
    EXPECT_EQ(m.value("w").typeId(), QMetaType::Double);
    EXPECT_EQ(m.value("names").toList().value(1).typeId(), QMetaType::Bool);
}

TEST_F(DefaultsTest, RegisteredDefaultsAnswerButAreNeverWritten) {
    Defaults d(path());
    d.registerDefaults({{"copyOnSelect", true}, {"terminalFontSize", 10.0}, {"promptTheme", "default"}});
    EXPECT_TRUE(d.boolean("copyOnSelect"));
    EXPECT_DOUBLE_EQ(d.doubleValue("terminalFontSize"), 10.0);
    EXPECT_FALSE(d.hasStoredValue("copyOnSelect"));
    d.setValue("copyOnSelect", false);
    EXPECT_FALSE(d.boolean("copyOnSelect"));
    d.removeObject("copyOnSelect");
    EXPECT_TRUE(d.boolean("copyOnSelect"));
    d.setValue("other", 1);
    ASSERT_TRUE(d.synchronize());
    Defaults reread(path());
    EXPECT_EQ(reread.storedKeys(), QStringList{"other"});
}

TEST_F(DefaultsTest, AbsentOrWronglyTypedValuesReadAsTheRegisteredDefault) {
    Defaults d(path());
    d.registerDefaults({{"n", 5}, {"f", 1.5}, {"s", "def"}, {"b", true}, {"l", QVariantList{1}}});
    d.setValue("n", QString("five"));
    d.setValue("f", QString("x"));
    d.setValue("s", 3);
    d.setValue("b", QString("yes"));
    d.setValue("l", 7);
    EXPECT_EQ(d.integer("n"), 5);
    EXPECT_DOUBLE_EQ(d.doubleValue("f"), 1.5);
    EXPECT_EQ(d.string("s"), "def");
    EXPECT_TRUE(d.boolean("b"));
    EXPECT_EQ(d.array("l").size(), 1);
    // Numbers read across integer and floating point, as the settings expect.
    d.setValue("f", 3);
    EXPECT_DOUBLE_EQ(d.doubleValue("f"), 3.0);
    d.setValue("n", 2.9);
    EXPECT_EQ(d.integer("n"), 2);
    // Without a registered default the type's empty value answers.
    EXPECT_EQ(d.integer("missing"), 0);
    EXPECT_EQ(d.string("missing"), QString());
    EXPECT_FALSE(d.boolean("missing"));
}

TEST_F(DefaultsTest, WritesAreDebouncedAndAtomic) {
    Defaults d(path());
    d.setValue("k", 1);
    d.setValue("k", 2);
    EXPECT_FALSE(QFile::exists(path())) << "written before the debounce";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path()); }, Defaults::kWriteDelayMs + 20000));
    Defaults reread(path());
    EXPECT_EQ(reread.integer("k"), 2);
    // No temporary files are left beside the store.
    EXPECT_EQ(QDir(dir.filePath("conf")).entryList(QDir::Files), QStringList{"defaults.json"});
}

// The debounced write runs beside the GUI thread, which hands the file none of its bytes.
TEST_F(DefaultsTest, TheDebouncedWriteLeavesTheGuiThreadFree) {
    Defaults d(path());
    const QString big(1 << 20, QLatin1Char('x'));
    const qint64 before = bytesWrittenByThisThread();
    ASSERT_GE(before, 0);
    d.setValue("big", big);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo(path()).size() > big.size(); }, testsupport::kPatienceMs));
    EXPECT_LT(bytesWrittenByThisThread() - before, big.size()) << "the GUI thread wrote the store";
    EXPECT_EQ(Defaults(path()).string("big"), big);
}

// Changes keep coming while earlier writes are under way; whatever way the program ends (its quit
// waits for the write, or only the store's end does), the file holds the last state.
TEST_F(DefaultsTest, ABurstOfChangesEndsOnDiskAsTheLastState) {
    for (const bool quitSynchronizes : {true, false}) {
        SCOPED_TRACE(quitSynchronizes ? "quit writes and waits" : "the store's end writes");
        QFile::remove(path());
        {
            Defaults d(path());
            d.setValue("gone", 1);
            d.setValue("big", QString(1 << 18, QLatin1Char('b')));
            int n = 0;
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < 50; ++i) d.setValue("n", ++n);
                // The debounced write of this round starts and the next round's changes meet it.
                ASSERT_TRUE(testsupport::waitForTimerStartedBefore(Defaults::kWriteDelayMs));
            }
            d.setValue("n", ++n);
            d.removeObject("gone");
            d.setValue("last", QString("kept"));
            if (quitSynchronizes) {
                EXPECT_TRUE(d.synchronize());
            }
        }
        Defaults reread(path());
        EXPECT_EQ(reread.integer("n"), 151);
        EXPECT_FALSE(reread.hasStoredValue("gone"));
        EXPECT_EQ(reread.string("last"), "kept");
        EXPECT_EQ(reread.string("big").size(), 1 << 18);
        EXPECT_EQ(QDir(dir.filePath("conf")).entryList(QDir::Files), QStringList{"defaults.json"});
    }
}

// A debounced write that fails is reported as a write the program waits for is: once per run of
// failures, with the old file kept and the changes written once the disk has room again.
TEST_F(DefaultsTest, ADebouncedWriteThatFailsIsReportedAndRetriedWithTheNextChange) {
    FullDisk disk;
    const QString file = disk.filePath(QStringLiteral("defaults.json"));
    Defaults d(file);
    d.setValue("kept", 1);
    ASSERT_TRUE(d.synchronize());
    const QByteArray before = fileText(file);

    QSignalSpy failures(&d, &Defaults::writeFailed);
    disk.fill();
    d.setValue("big", QString(6000, QLatin1Char('b')));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.count() == 1; }, testsupport::kPatienceMs));
    EXPECT_FALSE(failures.first().first().toString().isEmpty());
    d.setValue("more", 1);
    ASSERT_TRUE(testsupport::waitForTimerStartedBefore(Defaults::kWriteDelayMs));
    testsupport::drainEvents();
    EXPECT_EQ(failures.count(), 1) << "the user is told once per run of failures";
    EXPECT_EQ(fileText(file), before);

    disk.release();
    d.setValue("after", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileText(file).contains("after"); }, testsupport::kPatienceMs));
    Defaults reread(file);
    EXPECT_EQ(reread.string("big").size(), 6000);
    EXPECT_EQ(reread.integer("more"), 1);
    EXPECT_EQ(reread.integer("kept"), 1);
}

// A file that cannot be read as a whole is never written over in that run: the program runs on its
// defaults, and its own changes go to a file beside it, which it names.
TEST_F(DefaultsTest, AFileThatCannotBeReadIsNeverWrittenOverAndTheRunsChangesGoBesideIt) {
    QDir().mkpath(dir.filePath("conf"));
    // A slip of the hand is said with its place, so that it can be found and mended.
    const std::pair<QByteArray, QString> cases[] = {
        {"{\"k\": 1,", "not a JSON object: a syntax error at line 1, column 9"},
        {"{\n  \"k\": 1,\n}\n", "not a JSON object: a syntax error at line 3, column 1"},
        {"{\n  \"caf\xc3\xa9\": 1 2}", "not a JSON object: a syntax error at line 2, column 13"},
        {"[1, 2]", "not a JSON object (a list)"},
        {"\xff\xfe", "not a JSON object: a syntax error at line 1, column 1"},
        {"{\"k\": 1} x", "not a JSON object: a syntax error at line 1, column 10"},
    };
    for (const auto& [broken, reason] : cases) {
        SCOPED_TRACE(broken.toStdString());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(broken);
        f.close();
        const qtwarnings::Expected said("not read (" + reason + ")");
        Defaults d(path());
        QSignalSpy beside(&d, &Defaults::savedBeside);
        d.registerDefaults({{"k", 9}});
        EXPECT_EQ(d.integer("k"), 9);
        EXPECT_EQ(d.refusedReason(), reason);
        ASSERT_FALSE(d.besidePath().isEmpty());
        d.setValue("k", 3);
        ASSERT_TRUE(d.synchronize());
        EXPECT_EQ(fileText(path()), broken) << "written over";
        EXPECT_EQ(Defaults(d.besidePath()).integer("k"), 3) << "the run's change is lost";
        EXPECT_FALSE(beside.isEmpty());
        QFile::remove(d.besidePath());
    }
}

// The path is the user's to point anywhere. What is no small regular file is not read (a FIFO held
// the start for good), is left as it was (never replaced by a save), and the run keeps its settings
// in memory and says why.
TEST_F(DefaultsTest, WhatIsNoSmallRegularFileIsNeitherReadNorReplaced) {
    QDir().mkpath(dir.filePath("conf"));
    const QByteArray file = QFile::encodeName(path());
    struct Case {
        const char* name;
        std::function<void()> make;
        QString reason;
    };
    const std::vector<Case> cases{
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.constData(), 0600), 0); }, "not a regular file"},
        {"device", [&] { ASSERT_EQ(::symlink("/dev/zero", file.constData()), 0); }, "not a regular file"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(path())); }, "not a regular file"},
        {"link to nothing", [&] { ASSERT_EQ(::symlink("/nonexistent/defaults.json", file.constData()), 0); },
         "No such file or directory"},
        {"larger than the store can be",
         [&] {
             QFile big(path());
             ASSERT_TRUE(big.open(QIODevice::WriteOnly));
             ASSERT_TRUE(big.resize(Defaults::kMaxFileBytes + 1));
         },
         "larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        QDir(path()).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(c.make());
        struct stat before {};
        ASSERT_EQ(::lstat(file.constData(), &before), 0);
        {
            const qtwarnings::Expected said(QStringLiteral("not read (") + c.reason + ")");
            Defaults d(path());
            EXPECT_EQ(d.refusedReason(), c.reason);
            d.registerDefaults({{"k", 9}});
            EXPECT_EQ(d.integer("k"), 9);
            d.setValue("k", 3);
            EXPECT_EQ(d.integer("k"), 3) << "kept for the run";
            EXPECT_TRUE(d.synchronize());
            EXPECT_EQ(Defaults(d.besidePath()).integer("k"), 3) << "not kept beside";
            QFile::remove(d.besidePath());
        }
        struct stat after {};
        ASSERT_EQ(::lstat(file.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_EQ(after.st_size, before.st_size);
    }
    QFile::remove(path());
    Defaults fresh(path());
    EXPECT_EQ(fresh.refusedReason(), QString()) << "no file is a first start";
}

TEST_F(DefaultsTest, ChangesAreSignalledOncePerRealChange) {
    Defaults d(path());
    QSignalSpy spy(&d, &Defaults::valueChanged);
    d.setValue("a", 1);
    d.setValue("a", 1);
    d.removeObject("a");
    d.removeObject("a");
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(DefaultsTest, DestructionWritesPendingChanges) {
    {
        Defaults d(path());
        d.setValue("late", QString("kept"));
    }
    Defaults reread(path());
    EXPECT_EQ(reread.string("late"), "kept");
}

// The store holds SSH profiles and folders: written 0600 in a 0700 folder, and one written before
// (0644 in 0755) is made private when it is loaded.
TEST_F(DefaultsTest, TheStoreAndItsFolderArePrivate) {
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions ownerFolder = owner | QFile::ExeOwner;
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther | QFile::ReadUser | QFile::WriteUser;
    const auto modeOf = [](const QString& path) {
        return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "a store written before" : "a new store");
        QDir(dir.filePath("conf")).removeRecursively();
        if (earlier) {
            ASSERT_TRUE(QDir().mkpath(dir.filePath("conf")));
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(R"({"sshProfiles": ["me@host"]})");
            f.close();
            ASSERT_TRUE(QFile::setPermissions(path(), everyone));
            ASSERT_TRUE(QFile::setPermissions(dir.filePath("conf"), everyone | QFile::ExeOwner |
                                                                        QFile::ExeGroup | QFile::ExeOther));
        }
        Defaults d(path());
        if (earlier) {
            EXPECT_EQ(modeOf(path()), owner) << "made private at load";
            EXPECT_EQ(modeOf(dir.filePath("conf")), ownerFolder);
        }
        d.setValue("k", 1);
        ASSERT_TRUE(d.synchronize());
        EXPECT_EQ(modeOf(path()), owner);
        EXPECT_EQ(modeOf(dir.filePath("conf")), ownerFolder);
    }
}
