// The merge every store's write goes through: the program's changes since it last agreed with the
// file, applied to the file as it is on disk now. Each case gives the file as the program read it,
// what the program holds now, and what another writer made of the file meanwhile.
#include "platform/StoreMerge.h"

#include <gtest/gtest.h>

using storemerge::Change;
using storemerge::RecordRule;
using Shape = storemerge::RecordRule::Shape;

namespace {

// Returns the raw text of the first member whose decoded key matches, or nullopt if the file
// cannot be read or has no such key; since read() renames an earlier duplicate, "a" matches only
// the last one.
std::optional<QByteArray> value(const QByteArray& file, const QString& key) {
    const std::optional<storemerge::File> read = storemerge::read(file);
    if (!read) return std::nullopt;
    for (const storemerge::Member& m : read->members)
        if (m.key == key) return m.text;
    return std::nullopt;
}

// Each Change gives a key, the text the program read and the text it holds now; an empty first
// text means the program added the member, an empty second that it removed it.
struct Case {
    const char* name;
    QByteArray theirs;     // the file on disk now
    QList<Change> changes; // the program's
    QByteArray expected;   // the file written
    QStringList conflicts = {};
};

} // namespace

TEST(StoreMerge, AppliesOnlyTheProgramsChangesToTheFileAsItIsNow) {
    // The space before colons, the tab indent and the number 2.50e0 must survive untouched, which
    // shows members the program did not change are never rewritten; an added member takes the
    // two-space indent of the first one.
    const QByteArray hand = "{\n  \"fontSize\" : 14 ,\n\t\"handEdit\": \"KEEP-ME\", \"zz\" : [1,2.50e0]\n}\n";
    // In the conflict case the file's 20 differs from both the 14 read and the program's 16, so 16
    // is written and fontSize is reported; when the file already holds 16 nothing is reported. An
    // empty file gets a new object indented by four spaces.
    const std::vector<Case> cases{
        {"a member changed here, others added by hand stay byte for byte",
         hand,
         {{"fontSize", "14", "16", {}}},
         "{\n  \"fontSize\" : 16 ,\n\t\"handEdit\": \"KEEP-ME\", \"zz\" : [1,2.50e0]\n}\n"},
        {"a member added here goes last, on a line of the file's indent",
         hand,
         {{"bell", {}, "true", {}}},
         "{\n  \"fontSize\" : 14 ,\n\t\"handEdit\": \"KEEP-ME\", \"zz\" : [1,2.50e0],\n  \"bell\": "
         "true\n}\n"},
        {"a member removed here, with the separator after it",
         hand,
         {{"fontSize", "14", {}, {}}},
         "{\n  \"handEdit\": \"KEEP-ME\", \"zz\" : [1,2.50e0]\n}\n"},
        {"the last member removed, with the separator before it",
         hand,
         {{"zz", "[1,2.50e0]", {}, {}}},
         "{\n  \"fontSize\" : 14 ,\n\t\"handEdit\": \"KEEP-ME\"\n}\n"},
        {"removed by hand, changed here: the program's value stands",
         "{ \"a\": 1 }",
         {{"b", "1", "2", {}}},
         "{ \"a\": 1,\n    \"b\": 2 }"},
        {"changed on both sides: the program's wins, the file's is handed back",
         "{ \"fontSize\": 20, \"a\": 1 }",
         {{"fontSize", "14", "16", {}}},
         "{ \"fontSize\": 16, \"a\": 1 }",
         {"fontSize"}},
        {"changed on both sides to the same: no conflict",
         "{ \"fontSize\": 16 }",
         {{"fontSize", "14", "16", {}}},
         "{ \"fontSize\": 16 }"},
        {"a file that is not there or empty gets the program's values",
         "",
         {{"a", {}, "1", {}}, {"b", {}, "\"x\"", {}}},
         "{\n    \"a\": 1,\n    \"b\": \"x\"\n}\n"},
        {"a byte-order mark stays",
         "\xEF\xBB\xBF{\"a\": 1}",
         {{"a", "1", "2", {}}},
         "\xEF\xBB\xBF{\"a\": 2}"},
        {"every member removed: the object stays where it stood",
         "  {\"a\": 1, \"b\": 2}  \n",
         {{"a", "1", {}, {}}, {"b", "2", {}, {}}},
         "  {\n}  \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // apply answers nullopt when the file on disk cannot be merged into, and otherwise the
        // merged bytes with any conflicts.
        const std::optional<storemerge::Merged> merged = storemerge::apply(c.theirs, c.changes);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->bytes.toStdString(), c.expected.toStdString());
        QStringList conflicts;
        // Conflict keys are kept in the order apply reports them and compared with the case's
        // list, which is empty by default.
        for (const storemerge::Conflict& conflict : merged->conflicts) conflicts << conflict.key;
        EXPECT_EQ(conflicts, c.conflicts);
    }
    // A file cut off inside the object gives no merge, so the caller's values replace it.
    EXPECT_FALSE(storemerge::apply("{\"a\": 1,", {{"a", "1", "2", {}}}))
        << "a file cut short is written over";
    // A top-level array is refused the same way, even with no changes to apply.
    EXPECT_FALSE(storemerge::apply("[1]", {})) << "a list is written over";
}

// A value that cannot be read as it stands goes under a name of its own, alone; the values around
// it and the elements of a list around one that cannot be read are read as usual.
TEST(StoreMerge, AValueThatCannotBeReadIsSetAsideAlone) {
    QByteArray deep;
    // 100000 levels of nesting, deeper than the scanner reads, so this one member is marked
    // tooDeep instead of failing the whole file.
    for (int i = 0; i < 100000; ++i) deep += '[';
    for (int i = 0; i < 100000; ++i) deep += ']';
    // Holds a number too large, a name written twice, the deep value, a list with bad elements, a
    // number too small, and a key that already ends in .unreadable.
    const QByteArray file = "{\"fontSize\": 1e400, \"a\": 1, \"a\": 2, \"deep\": " + deep +
                            ", \"list\": [1, 2e999, {\"x\": 1, \"x\": 2}, 3], \"small\": 1e-400," +
                            " \"kept.unreadable\": 1e400}";
    const std::optional<storemerge::File> read = storemerge::read(file);
    ASSERT_TRUE(read);
    QStringList keys;
    for (const storemerge::Member& m : read->members) keys << m.key;
    // Only fontSize and the earlier a are renamed; deep and list keep their names and carry a
    // problem instead, and kept.unreadable is left as it is.
    EXPECT_EQ(keys, (QStringList{"fontSize.unreadable", "a.unreadable", "a", "deep", "list", "small",
                                 "kept.unreadable"}));
    EXPECT_EQ(value(file, "a"), "2") << "the last of two names is the value";
    EXPECT_EQ(value(file, "a.unreadable"), "1");
    // Indices follow the key list: 3 is deep, 4 is list, whose elements include 2e999, and 5 is
    // small.
    EXPECT_EQ(read->members[3].problem, jsonscan::Problem::tooDeep);
    EXPECT_EQ(read->members[4].problem, jsonscan::Problem::numberOutOfRange);
    EXPECT_EQ(read->members[5].problem, jsonscan::Problem::none) << "too small reads as zero";

    // A save renames them in the file, and changes nothing else of it.
    const std::optional<storemerge::Merged> merged = storemerge::apply(file, {});
    ASSERT_TRUE(merged);
    QByteArray expected = file;
    expected.replace("\"fontSize\": 1e400", "\"fontSize.unreadable\": 1e400");
    // The pattern with its trailing comma matches only the first a, whose value is 1; the later
    // "a": 2 stays as written.
    expected.replace("\"a\": 1,", "\"a.unreadable\": 1,");
    EXPECT_EQ(merged->bytes, expected);
    // setAside pairs each old key with its new one, in file order.
    EXPECT_EQ(merged->setAside,
              (QList<QPair<QString, QString>>{{"fontSize", "fontSize.unreadable"}, {"a", "a.unreadable"}}));

    // The list's own text is scanned to show problems are kept per element: 2e999 is out of range
    // and the object naming x twice is a duplicate, while 1 and 3 read normally.
    const std::optional<jsonscan::Container> list = jsonscan::scan(*value(file, "list"));
    ASSERT_TRUE(list);
    std::vector<jsonscan::Problem> problems;
    for (const jsonscan::Item& item : list->items) problems.push_back(item.problem);
    EXPECT_EQ(problems,
              (std::vector<jsonscan::Problem>{jsonscan::Problem::none, jsonscan::Problem::numberOutOfRange,
                                              jsonscan::Problem::duplicateName, jsonscan::Problem::none}));
}

// A value of records is merged record by record: what the other writer added, changed or removed
// stays so where the program did not touch the same record.
TEST(StoreMerge, RecordsAreMergedOneByOne) {
    // Array elements are matched by their id member, so base, ours and theirs are compared record
    // by record.
    const RecordRule byId{Shape::array, "id"};
    struct RecordCase {
        const char* name;
        RecordRule rule;
        QByteArray base, ours, theirs, expected;
        bool conflict = false;
    };
    // In "moved here" the program reorders to 2,1 and the other writer adds 3, giving 2,1,3.
    // Without an id the elements themselves are matched: c added here stays first and d added
    // there goes last.
    const std::vector<RecordCase> cases{
        {"each added one", byId, R"([{"id":1}])", R"([{"id":1},{"id":2}])", R"([{"id":1}, {"id":3}])",
         R"([{"id":1}, {"id":2}, {"id":3}])"},
        {"changed there, added here", byId, R"([{"id":1,"v":0},{"id":2}])",
         R"([{"id":1,"v":0},{"id":2},{"id":4}])", R"([{"id":1,"v":9},{"id":2}])",
         R"([{"id":1,"v":9},{"id":2},{"id":4}])"},
        {"removed there, removed here", byId, R"([{"id":1},{"id":2},{"id":3}])", R"([{"id":1},{"id":2}])",
         R"([{"id":2},{"id":3}])", R"([{"id":2}])"},
        {"changed on both: the program's wins", byId, R"([{"id":1,"v":0}])", R"([{"id":1,"v":1}])",
         R"([{"id":1,"v":2}])", R"([{"id":1,"v":1}])", true},
        {"changed there, removed here: the removal wins", byId, R"([{"id":1,"v":0},{"id":2}])",
         R"([{"id":2}])", R"([{"id":1,"v":2},{"id":2}])", R"([{"id":2}])", true},
        {"moved here: the program's order", byId, R"([{"id":1},{"id":2}])", R"([{"id":2},{"id":1}])",
         R"([{"id":1},{"id":2},{"id":3}])", R"([{"id":2},{"id":1},{"id":3}])"},
        {"a list of names", RecordRule{Shape::array}, R"(["a","b"])", R"(["c","a","b"])", R"(["a","b","d"])",
         R"(["c","a","b","d"])"},
        {"a dictionary", RecordRule{Shape::object}, R"({"a": 1, "b": 1})", R"({"a": 2, "b": 1})",
         R"({"a": 1, "b": 1, "c": 5})", R"({"a": 2, "b": 1, "c": 5})"},
        {"a list kept as text", RecordRule{Shape::arrayInText, "id"}, R"("[{\"id\":\"A\"}]")",
         R"("[{\"id\":\"A\"},{\"id\":\"B\"}]")", R"("[{\"id\":\"A\"},{\"id\":\"C\"}]")",
         R"("[{\"id\":\"A\"},{\"id\":\"B\"},{\"id\":\"C\"}]")"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<storemerge::Conflict> conflicts;
        // mergeValue merges one value three ways, from the text read, the program's text and the
        // text on disk; "k" names it in any conflict it appends.
        const std::optional<QByteArray> merged =
            storemerge::mergeValue("k", c.base, c.ours, c.theirs, c.rule, &conflicts);
        // value_or turns a missing merge into text that matches no expected value, so the case
        // fails instead of throwing.
        EXPECT_EQ(merged.value_or("(none)").toStdString(), c.expected.toStdString());
        // Only the changed-on-both and changed-there-removed-here cases expect a conflict, and the
        // program's side wins in both.
        EXPECT_EQ(!conflicts.isEmpty(), c.conflict);
    }
}
