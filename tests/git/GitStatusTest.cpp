// The pure pieces of the panel's model: status tags, the -z status list, the ahead/behind counts,
// the sync line, repository names and ".gitignore" lines.
#include "git/GitStatus.h"

#include "git/GitIgnore.h"
#include "git/RepoName.h"
#include "git/SyncLine.h"
#include "localisation/Loc.h"

#include <gtest/gtest.h>

TEST(GitStatusTag, EachPairOfLettersGetsItsTag) {
    struct Case {
        char x, y;
        const char* tag;
    };
    // Every unmerged pair is a conflict; a staged deletion is told from one only in the work tree, and
    // a staged change says what became of its file since (an added file deleted again is no deletion).
    const Case cases[] = {{'?', '?', "NEW"},        {' ', 'M', "MODIFIED"},   {'M', ' ', "STAGED"},
                          {'M', 'M', "STAGED+MOD"}, {'A', 'M', "STAGED+MOD"}, {'U', 'U', "CONFLICT"},
                          {'D', 'U', "CONFLICT"},   {'U', 'D', "CONFLICT"},   {'A', 'A', "CONFLICT"},
                          {'D', 'D', "CONFLICT"},   {'A', 'U', "CONFLICT"},   {'A', 'D', "STAGED+DEL"},
                          {' ', 'D', "DELETED"},    {'D', ' ', "STAGED DEL"}, {'R', ' ', "STAGED"},
                          {'C', 'D', "STAGED+DEL"}, {' ', 'T', "MODIFIED"},   {'M', 'D', "STAGED+DEL"},
                          {'R', 'D', "STAGED+DEL"}, {'M', 'T', "STAGED+MOD"}, {'A', 'T', "STAGED+MOD"}};
    // statusTag turns git's two letters into a GitStatusTag and statusTagStyle gives its text; the
    // message prints the pair that failed.
    for (const Case& c : cases)
        EXPECT_EQ(statusTagStyle(statusTag(QLatin1Char(c.x), QLatin1Char(c.y))).text,
                  QString::fromLatin1(c.tag))
            << c.x << c.y;
}

// Each language has its own words; the German panel keeps the words it always had.
TEST(GitStatusTag, WordsOfTheInterfaceLanguage) {
    // The language lambda reads this variable by reference, so changing it switches the language
    // of later calls without setting the environment again.
    std::string language = "de";
    Loc::setEnvironment(
        {[&] { return language; }, [](const std::string&) {}, [] { return std::vector<std::string>{}; }});
    EXPECT_EQ(statusTagStyle(GitStatusTag::ready).text, "BEREIT");
    EXPECT_EQ(statusTagStyle(GitStatusTag::readyAndModified).text, "BEREIT+MOD");
    EXPECT_EQ(statusTagStyle(GitStatusTag::conflict).text, "KONFLIKT");
    language = "fr";
    EXPECT_EQ(statusTagStyle(GitStatusTag::ready).text, QStringLiteral("INDEXÉ"));
    language = "en";
    EXPECT_EQ(statusTagStyle(GitStatusTag::ready).text, "STAGED");
    // Resetting is needed because the lambda refers to a local that dies with this test.
    Loc::setEnvironment({});
}

TEST(GitStatusParse, VersionTwoEntriesKeepNamesAsBytesAndARenameItsOldName) {
    // Forty zeros stand as the HEAD object id of a newly added file, as git's v2 format writes for
    // one.
    const QByteArray zero(40, '0');
    const QByteArray id = "ce013625030ba8dba906f756967f9e9ca394464a";
    // The three modes and two ids every ordinary entry carries, ending in a blank so the path
    // follows.
    const QByteArray head = "100644 100644 100644 " + id + " " + id + " ";
    // git's fields, each ended by a NUL.
    const auto z = [](const QList<QByteArray>& fields) { return fields.join('\0') + '\0'; };
    // The "#" headers and the "!" ignored entry give no entry; the rename's score is skipped and
    // its old name comes from the next NUL field; the unmerged "u" line carries four modes and
    // three ids; a path starting with "--" and one of bytes that are not UTF-8 are kept as they
    // are.
    const QByteArray out =
        z({"# branch.oid " + id, "# branch.head main", "1 .M N... " + head + "\"quoted\" name",
           "2 R. N... " + head + "R87 new name.txt", "old name.txt", "1 M. N... " + head + "caf\xc3\xa9.md",
           "1 .D N... 100644 100644 000000 " + id + " " + id + " --output=README.md",
           "1 .M S.MU 160000 160000 160000 " + id + " " + id + " sub module",
           "u UU N... 100644 " + head + id + " both",
           "1 A. N... 000000 100644 100644 " + zero + " " + id + " caf\xe9", "? my notes.txt",
           "! ignored.log"});
    const std::optional<std::vector<GitFileEntry>> entries = parsePorcelainV2Z(out);
    ASSERT_TRUE(entries);
    // Each entry holds the name, the index and work-tree letters, then the old name that only the
    // rename fills; untracked files get '?' twice.
    const std::vector<GitFileEntry> expected{
        {"\"quoted\" name", ' ', 'M', {}, {}}, {"new name.txt", 'R', ' ', "old name.txt", {}},
        {"caf\xc3\xa9.md", 'M', ' ', {}, {}},  {"--output=README.md", ' ', 'D', {}, {}},
        {"sub module", ' ', 'M', {}, {}},      {"both", 'U', 'U', {}, {}},
        {"caf\xe9", 'A', ' ', {}, {}},         {"my notes.txt", '?', '?', {}, {}},
    };
    EXPECT_EQ(*entries, expected);
    // Empty output is an empty list, not a failure: a clean tree.
    EXPECT_TRUE(parsePorcelainV2Z(QByteArray())->empty());
    // What does not read as git's list is no list: never a guess at one.
    EXPECT_FALSE(parsePorcelainV2Z(z({"1 .M"})));
    EXPECT_FALSE(parsePorcelainV2Z(z({"2 R. N... " + head + "R87 cut"})));
    EXPECT_FALSE(parsePorcelainV2Z(z({"?? v1 line"})));
}

// A single count gives 0/0, while of two fields an unreadable one alone becomes 0, as "x\t2" gives
// 0/2.
TEST(GitStatusParse, AheadBehindNeedsExactlyTwoCounts) {
    EXPECT_EQ(parseAheadBehind("3\t0"), std::make_pair(3, 0));
    EXPECT_EQ(parseAheadBehind("0\t12"), std::make_pair(0, 12));
    EXPECT_EQ(parseAheadBehind("7"), std::make_pair(0, 0));
    EXPECT_EQ(parseAheadBehind("x\t2"), std::make_pair(0, 2));
    EXPECT_EQ(parseAheadBehind(""), std::make_pair(0, 0));
}

TEST(GitStatusParse, TheBranchHeaderGivesTheBranchAndItsUpstreamsCounts) {
    struct Case {
        QByteArray out;
        QString branch;
        bool hasUpstream;
        int ahead, behind;
    };
    // Lengths are given because the text holds NULs; each counts the closing NUL, e.g. "##
    // main...origin/main" is 21 characters plus 1 gives 22, and the second case shows that parsing
    // stops at the first NUL.
    const Case cases[] = {
        {QByteArray("## main...origin/main\0", 22), "main", true, 0, 0},
        {QByteArray("## main...backup/trunk [ahead 2]\0?? a\0", 38), "main", true, 2, 0},
        {QByteArray("## feature/x...origin/feature/x [behind 3]\0", 43), "feature/x", true, 0, 3},
        {QByteArray("## main...origin/main [ahead 1, behind 12]\0", 43), "main", true, 1, 12},
        {QByteArray("## main...origin/main [gone]\0", 29), "main", false, 0, 0},
        {QByteArray("## topic\0", 9), "topic", false, 0, 0},
        {QByteArray("## HEAD (no branch)\0", 20), "", false, 0, 0},
        {QByteArray("## No commits yet on main\0", 26), "main", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        const std::optional<BranchHeader> h = parseBranchHeader(c.out);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->branch, c.branch);
        EXPECT_EQ(h->hasUpstream, c.hasUpstream);
        EXPECT_EQ(h->ahead, c.ahead);
        EXPECT_EQ(h->behind, c.behind);
    }
    // Output not opening with "## " gives no header at all.
    EXPECT_FALSE(parseBranchHeader("?? a"));
}

// The arguments are whether there is an upstream, then ahead and behind; one change reads in the
// singular, more in the plural, and without an upstream only upload is offered.
TEST(GitSyncLine, TextsAndButtonsFollowTheCounts) {
    EXPECT_EQ(syncLineFor(true, 0, 0).text, QStringLiteral("✓  All up to date"));
    const SyncLine behind = syncLineFor(true, 0, 2);
    EXPECT_EQ(behind.text, QStringLiteral("↓ 2 new changes available"));
    EXPECT_FALSE(behind.uploadVisible);
    EXPECT_TRUE(behind.updateVisible);
    EXPECT_EQ(syncLineFor(true, 1, 0).text, QStringLiteral("↑ 1 change to push"));
    const SyncLine both = syncLineFor(true, 3, 4);
    EXPECT_TRUE(both.uploadVisible && both.updateVisible);
    EXPECT_EQ(both.text, QStringLiteral("↑ 3 to push, ↓ 4 to pull"));
    const SyncLine none = syncLineFor(false, 0, 0);
    EXPECT_EQ(none.text, QStringLiteral("Not yet uploaded"));
    EXPECT_TRUE(none.uploadVisible);
    EXPECT_FALSE(none.updateVisible);
}

// Letters are lowercased, each blank becomes one '-', '_' and non-ASCII letters stay, other
// punctuation goes, so text of punctuation alone gives an empty name.
TEST(GitRepoName, TypedTextBecomesAName) {
    EXPECT_EQ(repositoryName("My Cool Project!"), "my-cool-project");
    EXPECT_EQ(repositoryName("two  blanks"), "two--blanks");
    EXPECT_EQ(repositoryName(QStringLiteral("Größe_v2-final")), QStringLiteral("größe_v2-final"));
    EXPECT_EQ(repositoryName("!!!"), "");
}

// The leading '/' anchors the line at the repository root and also keeps '#' and '!' from being
// read as comment or negation; '*', '?', '[' and '\' get a backslash, each trailing blank is
// escaped, a trailing '/' stays, and a line break has no form, so it gives none.
TEST(GitIgnoreLine, NamesThatLookLikePatternsAreEscaped) {
    EXPECT_EQ(gitignoreLine("caf\xe9.log"), "/caf\xe9.log") << "bytes stay bytes";
    EXPECT_EQ(gitignoreLine("my notes.txt"), "/my notes.txt");
    EXPECT_EQ(gitignoreLine("#x"), "/#x");
    EXPECT_EQ(gitignoreLine("!keep"), "/!keep");
    EXPECT_EQ(gitignoreLine("a*b?[c]\\d"), "/a\\*b\\?\\[c]\\\\d");
    EXPECT_EQ(gitignoreLine("trailing  "), "/trailing\\ \\ ");
    EXPECT_EQ(gitignoreLine("build/"), "/build/");
    EXPECT_FALSE(gitignoreLine("two\nlines"));
    EXPECT_FALSE(gitignoreLine("ends\r"));
}
