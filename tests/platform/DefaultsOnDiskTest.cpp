// The settings file is the user's too: a save changes only what the program changed, on the file as
// it is on disk at that moment, so that a hand edit and a second instance keep what they wrote; a
// value that cannot be read is set aside alone.
#include "platform/Defaults.h"
#include "support/QtWarnings.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class DefaultsOnDisk : public testing::Test {
protected:
    DefaultsOnDisk() { QDir().mkpath(dir.filePath("conf")); }
    QString path() const { return dir.filePath("conf/defaults.json"); }
    QTemporaryDir dir;
};

// Written by hand: blanks, escapes and number forms the program's own writer never makes.
const QByteArray kHand = "{\n  \"mine\" : 1,\n\t\"theirs\":\"caf\\u00e9\" , \"zz\" : [ 2.50e0 ]\n}\n";

} // namespace

TEST_F(DefaultsOnDisk, AnOutsideChangeBetweenLoadAndSaveIsKeptByteForByte) {
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> edit; // the other writer's edit of the file
    };
    const std::vector<Case> cases{
        {"a member added",
         [](QByteArray f) { return f.replace("\"zz\"", "\"handEdit\": \"KEEP-ME\",\"zz\""); }},
        {"a member changed", [](QByteArray f) { return f.replace("\"caf\\u00e9\"", "\"th\\u00e9\""); }},
        {"a member removed", [](QByteArray f) { return f.replace("\t\"theirs\":\"caf\\u00e9\" , ", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeText(path(), kHand));
        Defaults d(path());
        const QByteArray outside = c.edit(kHand);
        ASSERT_TRUE(writeText(path(), outside));
        d.setValue("mine", 2);
        ASSERT_TRUE(d.synchronize());
        QByteArray expected = outside;
        expected.replace("\"mine\" : 1", "\"mine\" : 2");
        EXPECT_EQ(fileText(path()).toStdString(), expected.toStdString());
    }
}

// Where the file and the program changed the same value, the program's is written and the file's is
// kept in a copy beside the file, which the store names.
TEST_F(DefaultsOnDisk, AValueChangedOnBothSidesKeepsTheOutsideOneBeside) {
    ASSERT_TRUE(writeText(path(), kHand));
    Defaults d(path());
    QSignalSpy kept(&d, &Defaults::valuesKeptBeside);
    ASSERT_TRUE(writeText(path(), QByteArray(kHand).replace("\"mine\" : 1", "\"mine\" : 7")));
    d.setValue("mine", 2);
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(Defaults(path()).integer("mine"), 2);
    ASSERT_EQ(kept.count(), 1);
    EXPECT_EQ(kept[0][0].toStringList(), QStringList{"mine"});
    const QString copy = kept[0][1].toString();
    EXPECT_TRUE(copy.startsWith(path() + ".conflict-"));
    EXPECT_EQ(Defaults(copy).array("mine"), QVariantList{7});
}

// An edit of the file while the program runs is taken in: a value the program has not changed
// becomes the file's, and a later save keeps it.
TEST_F(DefaultsOnDisk, AnEditWhileRunningIsTakenIn) {
    ASSERT_TRUE(writeText(path(), kHand));
    Defaults d(path());
    QSignalSpy changed(&d, &Defaults::valueChanged);
    ASSERT_TRUE(writeText(path() + ".new", QByteArray(kHand).replace("\"caf\\u00e9\"", "\"edited\"")));
    // As editors save: a new file renamed over the old one.
    ASSERT_TRUE(QFile::remove(path()) && QFile::rename(path() + ".new", path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.string("theirs") == "edited"; }, testsupport::kPatienceMs));
    EXPECT_TRUE(changed.contains(QVariantList{"theirs"}));
    // And again, through the watch made anew after the rename.
    ASSERT_TRUE(writeText(path(), QByteArray(kHand).replace("\"caf\\u00e9\"", "\"again\"")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.string("theirs") == "again"; }, testsupport::kPatienceMs));
    d.setValue("mine", 3);
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(Defaults(path()).string("theirs"), "again");
}

// Two instances sharing one configuration: each keeps what the other wrote, one value or one record
// of a list each.
TEST_F(DefaultsOnDisk, TwoInstancesKeepEachOthersChanges) {
    const storemerge::RecordRule byTab{storemerge::RecordRule::Shape::array, "tabId"};
    ASSERT_TRUE(writeText(path(), R"({"tabs": [{"tabId": "T-1"}], "a": 0, "b": 0})"));
    Defaults one(path()), two(path());
    one.setRecordRule("tabs", byTab);
    two.setRecordRule("tabs", byTab);
    one.setValue("a", 1);
    one.setValue("tabs", QVariantList{QVariantMap{{"tabId", "T-1"}}, QVariantMap{{"tabId", "T-2"}}});
    ASSERT_TRUE(one.synchronize());
    two.setValue("b", 1);
    two.setValue("tabs", QVariantList{QVariantMap{{"tabId", "T-1"}}, QVariantMap{{"tabId", "T-3"}}});
    ASSERT_TRUE(two.synchronize());
    // The first closes its first tab.
    one.setValue("tabs", QVariantList{QVariantMap{{"tabId", "T-2"}}});
    ASSERT_TRUE(one.synchronize());
    const Defaults after(path());
    EXPECT_EQ(after.integer("a"), 1);
    EXPECT_EQ(after.integer("b"), 1);
    QStringList tabs;
    for (const QVariant& tab : after.array("tabs")) tabs << tab.toMap().value("tabId").toString();
    tabs.sort();
    EXPECT_EQ(tabs, (QStringList{"T-2", "T-3"}));
}

// A byte-order mark is read as one; a number out of range, nesting past the reader's bound, a name
// written twice or a control character inside a string sets that value aside alone, and says so;
// the values around it read.
TEST_F(DefaultsOnDisk, AValueThatCannotBeReadIsSetAsideAlone) {
    QByteArray deep;
    for (int i = 0; i < 100000; ++i) deep += '[';
    for (int i = 0; i < 100000; ++i) deep += ']';
    struct Case {
        const char* name;
        QByteArray file;
        QString key;     // the value that cannot be read
        QByteArray kept; // its text, still in the file after a save
        bool inPlace;    // kept where it stands (an element of a list), else under a name of its own
    };
    const std::vector<Case> cases{
        {"a byte-order mark", "\xEF\xBB\xBF{\"fontSize\": 14, \"a\": 1}", {}, "\xEF\xBB\xBF", true},
        {"a number out of range", "{\"fontSize\": 14, \"a\": 1e400}", "a", "1e400", false},
        {"nested 100,000 deep", "{\"fontSize\": 14, \"a\": " + deep + "}", "a", deep, true},
        {"a name written twice", "{\"a\": \"first\", \"fontSize\": 14, \"a\": 1}", "a", "\"first\"", false},
        {"a record out of range among readable ones", "{\"fontSize\": 14, \"a\": [1, -1e999, 3]}", "a",
         "-1e999", true},
        // Control characters written as they are, not escaped: that string alone does not read.
        {"a raw NUL in a string", QByteArray("{\"fontSize\": 14, \"a\": \"a") + '\0' + "b\"}", "a",
         QByteArray("\"a") + '\0' + "b\"", false},
        {"a raw TAB in a string", "{\"fontSize\": 14, \"a\": \"a\tb\"}", "a", "\"a\tb\"", false},
        {"a raw 0x01 in a string", "{\"fontSize\": 14, \"a\": \"a\x01b\"}", "a", "\"a\x01b\"", false},
        {"a raw line feed in a list's string", "{\"fontSize\": 14, \"a\": [1, \"x\ny\", 3]}", "a", "\"x\ny\"",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeText(path(), c.file));
        std::optional<qtwarnings::Expected> warned;
        if (!c.key.isEmpty() && !c.inPlace) warned.emplace("could not be read");
        {
            Defaults d(path());
            EXPECT_EQ(d.integer("fontSize"), 14);
            EXPECT_TRUE(d.refusedReason().isEmpty());
            if (!c.key.isEmpty() && !c.inPlace) {
                EXPECT_EQ(d.setAsideValues(),
                          (QList<QPair<QString, QString>>{{c.key, c.key + ".unreadable"}}));
            }
            if (!c.key.isEmpty() && c.inPlace) {
                ASSERT_EQ(d.unreadInPlace().size(), 1);
                EXPECT_TRUE(d.unreadInPlace()[0].startsWith(c.key + "["))
                    << d.unreadInPlace()[0].toStdString();
            }
            d.setValue("fontSize", 15);
            ASSERT_TRUE(d.synchronize());
        }
        const QByteArray after = fileText(path());
        EXPECT_TRUE(after.contains(c.kept)) << after.left(200).toStdString();
        const Defaults reread(path());
        EXPECT_EQ(reread.integer("fontSize"), 15);
        if (c.key == "a" && !c.inPlace) {
            EXPECT_TRUE(reread.jsonText("a.unreadable"));
        }
    }
    ASSERT_TRUE(writeText(path(), "{\"fontSize\": 14, \"a\": [1, 2e999, 3]}"));
    EXPECT_EQ(Defaults(path()).array("a").size(), 3) << "the elements around it are read";
}
