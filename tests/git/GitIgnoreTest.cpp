// "Add to .gitignore" on the files people have: a ".gitignore" with bytes that are not UTF-8, CRLF
// line ends, no last line end or a byte-order mark, and names that git reads as patterns or that
// are not UTF-8. git itself says what is ignored before and after.
#include "git/GitIgnore.h"

#include "GitPanelViewTestSupport.h"
#include "GitTestSupport.h"
#include "git/ClickableFileRow.h"
#include "git/GitPanelModel.h"
#include "git/GitRowText.h"
#include "git/MarqueeLabel.h"
#include "support/GitPanelViewTestAccess.h"

#include <QFile>
#include <QProcess>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <set>

using namespace gittest;

namespace {

// Which of `paths` (relative to the top level, bytes) git ignores.
std::set<QByteArray> ignoredByGit(const QString& repo, const QList<QByteArray>& paths) {
    QProcess check;
    check.setWorkingDirectory(repo);
    check.start("git", {"check-ignore", "--stdin", "-z"});
    check.write(paths.join('\0') + '\0');
    check.closeWriteChannel();
    EXPECT_TRUE(check.waitForFinished(60000));
    std::set<QByteArray> ignored;
    for (const QByteArray& path : check.readAllStandardOutput().split('\0'))
        if (!path.isEmpty()) ignored.insert(path);
    return ignored;
}

} // namespace

TEST(GitIgnore, AddingKeepsEveryByteAndIgnoresExactlyTheNewFile) {
    Sandbox box;
    struct IgnoreFile {
        const char* name;
        QByteArray bytes;
        QList<QByteArray> ignored; // files it ignores before
        QByteArray lineEnd;        // how its lines end
    };
    const IgnoreFile files[] = {
        {"Latin-1 bytes", "caf\xe9.log\n*.tmp\n", {"caf\xe9.log", "x.tmp"}, "\n"},
        {"CRLF", "a.log\r\n*.tmp\r\n", {"a.log", "x.tmp"}, "\r\n"},
        {"no final newline", "a.log\n*.tmp", {"a.log", "x.tmp"}, "\n"},
        {"a byte-order mark",
         "\xef\xbb\xbf"
         "a.log\n*.tmp\n",
         {"a.log", "x.tmp"},
         "\n"},
        {"CRLF without a final one, not UTF-8",
         "r\xe9sum\xe9.log\r\n*.tmp",
         {"r\xe9sum\xe9.log", "x.tmp"},
         "\r\n"},
    };
    struct Name {
        QByteArray name;
        QByteArray lookalike; // a file the new line must not ignore
    };
    const Name names[] = {
        {"r\xe9sum\xe9.txt", "r\xc3\xa9sum\xc3\xa9.txt"},
        {"#notes", "notes"},
        {"!keep", "keep"},
        {"trail  ", "trail"},
        {"a*b", "axxb"},
        {"x[1]", "x1"},
        {"what?", "whatX"},
        {"back\\slash", "backslash"},
    };
    int n = 0;
    for (const IgnoreFile& file : files) {
        SCOPED_TRACE(file.name);
        const QString repo = makeRepo(box, QStringLiteral("ignore%1").arg(++n));
        const QByteArray root = QFile::encodeName(repo) + '/';
        ByteNamedFiles made;
        for (const QByteArray& path : file.ignored) made.write(root + path, "i");
        for (const Name& name : names) {
            made.write(root + name.name, "n");
            made.write(root + name.lookalike, "l");
        }
        for (const Name& name : names) {
            SCOPED_TRACE(name.name.toStdString());
            ByteNamedFiles ignoreFile;
            ignoreFile.write(root + ".gitignore", file.bytes);
            ASSERT_EQ(ignoredByGit(repo, file.ignored).size(), size_t(file.ignored.size()));
            ASSERT_TRUE(ignoredByGit(repo, {name.name, name.lookalike}).empty());

            EXPECT_EQ(addToGitignoreFile(repo, name.name), IgnoreOutcome::added);
            const QByteArray after = readFile(repo + "/.gitignore");
            EXPECT_TRUE(after.startsWith(file.bytes)) << "every byte before it stays";
            EXPECT_TRUE(after.endsWith(file.lineEnd)) << "the line ends as the file's lines do";
            EXPECT_FALSE(after.contains("\xef\xbf\xbd")) << "no byte turned into a replacement character";
            const std::set<QByteArray> ignored =
                ignoredByGit(repo, file.ignored + QList{name.name, name.lookalike});
            std::set<QByteArray> expected(file.ignored.begin(), file.ignored.end());
            expected.insert(name.name);
            EXPECT_EQ(ignored, expected) << after.toStdString();

            EXPECT_EQ(addToGitignoreFile(repo, name.name), IgnoreOutcome::alreadyIgnored);
            EXPECT_EQ(readFile(repo + "/.gitignore"), after) << "nothing added twice";
        }
    }

    // The name's line further up, undone by a line after it: the file still shows, so the line is
    // added again at the end, where it wins, and the panel never says "already ignored" of it.
    const QString undone = makeRepo(box, "undone");
    writeFile(undone + "/x.log", "x");
    writeFile(undone + "/.gitignore", "/x.log\n!x.log\n");
    ASSERT_TRUE(ignoredByGit(undone, {"x.log"}).empty());
    EXPECT_EQ(addToGitignoreFile(undone, "x.log"), IgnoreOutcome::added);
    EXPECT_EQ(ignoredByGit(undone, {"x.log"}), std::set<QByteArray>{"x.log"});
    EXPECT_EQ(readFile(undone + "/.gitignore"), "/x.log\n!x.log\n/x.log\n");
}

// The row of a file whose name is not UTF-8 ignores that file, by its own bytes, through the panel.
TEST(GitIgnore, ARowIgnoresItsFileByItsOwnBytes) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    const QByteArray latin = "caf\xe9.log";
    ByteNamedFiles made;
    made.write(QFile::encodeName(repo) + '/' + latin, "x");
    made.write(QFile::encodeName(repo) + "/caf\xc3\xa9.log", "y");
    auto panel = makePanel();
    ASSERT_TRUE(showFolder(*panel, repo));
    ClickableFileRow* row = nullptr;
    for (int i = 0; i < internals(*panel).filesStack()->count(); ++i)
        if (auto* r = qobject_cast<ClickableFileRow*>(internals(*panel).filesStack()->itemAt(i)->widget()))
            if (r->entry.path == latin) row = r;
    ASSERT_TRUE(row);
    EXPECT_TRUE(plainText(row->marqueeLabel()->attributedText()).endsWith("\"caf\\351.log\""))
        << "shown as git shows it";
    row->onIgnore();
    ASSERT_TRUE(waitFor([&] { return readFile(repo + "/.gitignore") == "/" + latin + "\n"; }));
    // The list read afresh has the new ".gitignore" in its place.
    ASSERT_TRUE(waitFor([&] {
        const auto& entries = panel->model().fileEntries();
        return std::none_of(entries.begin(), entries.end(),
                            [&](const GitFileEntry& e) { return e.path == latin; });
    }));
    EXPECT_EQ(ignoredByGit(repo, {latin, "caf\xc3\xa9.log"}), std::set<QByteArray>{latin});
}
