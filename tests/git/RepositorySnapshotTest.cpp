// One refresh's snapshot of real repositories: branch, remote and the counts against it, the
// changed files with hostile names, detached HEAD, a large status, and a remote that never answers.
#include "git/RepositorySnapshot.h"

#include "GitTestSupport.h"
#include "LocalHttpServer.h"
#include "git/GitReader.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gittest;

namespace {
// Default time limits, shared by the tests that do not need a short timeout.
const GitTimeLimits kLimits;

// Turns each entry into "<tag> <path>" and sorts the list, so the expectations do not depend on
// the order in which the reader lists files.
QStringList tagged(const RepositorySnapshot& snap) {
    QStringList out;
    for (const GitFileEntry& e : snap.entries) out << statusTagStyle(statusTag(e.x, e.y)).text + " " + e.path;
    out.sort();
    return out;
}
} // namespace

TEST(RepositorySnapshot, OutsideARepositoryOnlyTheProjectNameIsKnown) {
    Sandbox box;
    QDir().mkpath(box.path("plain"));
    const RepositorySnapshot snap = takeRepositorySnapshot(box.path("plain"), kLimits);
    EXPECT_FALSE(snap.isRepo);
    EXPECT_FALSE(snap.topLevel);
    EXPECT_EQ(snap.projectName, "plain");
    EXPECT_TRUE(snap.entries.empty());
    // A folder that does not exist is also reported as not a repository.
    EXPECT_FALSE(takeRepositorySnapshot(box.path("gone"), kLimits).isRepo);
}

TEST(RepositorySnapshot, BranchRemoteAndCountsOnEitherSide) {
    Sandbox box;
    QString bare;
    // The bare repository's path is kept so that a second clone can push to it later.
    const QString clone = makeClonedRepo(box, "proj", &bare);
    QDir().mkpath(clone + "/sub");
    // Looked at from a subfolder, topLevel is the work tree's root while projectName is the folder
    // itself.
    RepositorySnapshot snap = takeRepositorySnapshot(clone + "/sub", kLimits);
    EXPECT_TRUE(snap.isRepo);
    EXPECT_EQ(snap.topLevel, clone);
    EXPECT_EQ(snap.projectName, "sub") << "the folder followed, not the top level";
    EXPECT_EQ(snap.branch, "main");
    EXPECT_TRUE(snap.hasRemote);
    EXPECT_EQ(std::make_pair(snap.ahead, snap.behind), std::make_pair(0, 0));
    // lastCommit is the short id followed by a space and the subject, so a fresh clone ends with
    // its only commit, "first".
    EXPECT_TRUE(snap.lastCommit && snap.lastCommit->endsWith(" first"));

    // Two commits here, one pushed from elsewhere: the snapshot counts against what was fetched
    // last, and only the fetch talks to the remote.
    commitFile(clone, "a.txt", "a", "local one");
    // Two local commits, and one commit pushed to the bare repository from another clone that this
    // clone has not yet seen.
    commitFile(clone, "b.txt", "b", "local two");
    const QString other = cloneOf(box, bare, "other");
    pushFile(other, "c.txt", "c", "remote one");
    snap = takeRepositorySnapshot(clone, kLimits);
    // Behind is still 0 because the count is taken against the remote-tracking ref, which has not
    // been fetched since the push.
    EXPECT_EQ(std::make_pair(snap.ahead, snap.behind), std::make_pair(2, 0));
    EXPECT_TRUE(fetchRemote(clone, snap.pushRemote(), kLimits));
    snap = takeRepositorySnapshot(clone, kLimits);
    // After the fetch, the commit pushed from the other clone shows up as one behind, while the
    // two local commits are still ahead.
    EXPECT_EQ(std::make_pair(snap.ahead, snap.behind), std::make_pair(2, 1));
    // section(' ', 1) drops the id and keeps the whole subject, spaces included.
    EXPECT_EQ(snap.lastCommit->section(' ', 1), "local two");
    EXPECT_TRUE(snap.hasUpstream);
    EXPECT_EQ(snap.upstreamRemote, "origin");
    EXPECT_EQ(snap.upstreamBranch, "main");
}

TEST(RepositorySnapshot, CountsComeFromTheUpstreamOnWhicheverRemote) {
    Sandbox box;
    QString bare;
    const QString clone = makeClonedRepo(box, "proj", &bare);
    // The upstream stays on the renamed remote, and a new "origin" points at a path that does not
    // exist; fetching that one would fail.
    git(clone, {"remote", "rename", "origin", "mirror"});
    git(clone, {"remote", "add", "origin", box.path("nowhere.git")});
    commitFile(clone, "a.txt", "a", "local");
    pushFile(cloneOf(box, bare, "other"), "c.txt", "c", "remote");
    RepositorySnapshot snap = takeRepositorySnapshot(clone, kLimits);
    // pushRemote follows the upstream's remote even though a remote named origin exists.
    EXPECT_EQ(snap.pushRemote(), "mirror") << "the upstream's remote, not origin";
    ASSERT_TRUE(fetchRemote(clone, snap.pushRemote(), kLimits));
    snap = takeRepositorySnapshot(clone, kLimits);
    EXPECT_TRUE(snap.hasUpstream);
    EXPECT_EQ(std::make_pair(snap.ahead, snap.behind), std::make_pair(1, 1));
    EXPECT_EQ(snap.remotes, (QStringList{"mirror", "origin"}));

    // Without an upstream, pushRemote falls back to "origin" and there is nothing to count
    // against, so both counts are 0.
    git(clone, {"branch", "-q", "--unset-upstream"});
    snap = takeRepositorySnapshot(clone, kLimits);
    EXPECT_FALSE(snap.hasUpstream);
    EXPECT_EQ(snap.pushRemote(), "origin");
    EXPECT_EQ(std::make_pair(snap.ahead, snap.behind), std::make_pair(0, 0));
}

TEST(RepositorySnapshot, WithoutRemoteOrCommitsOrBranch) {
    Sandbox box;
    const QString fresh = box.path("fresh");
    QDir().mkpath(fresh);
    git(fresh, {"init", "-q"});
    RepositorySnapshot snap = takeRepositorySnapshot(fresh, kLimits);
    EXPECT_TRUE(snap.isRepo);
    EXPECT_FALSE(snap.hasRemote);
    // In a repository with no commits there is no last commit to show.
    EXPECT_FALSE(snap.lastCommit) << "no commit yet";

    const QString repo = makeRepo(box, "r");
    commitFile(repo, "x", "1", "second");
    // HEAD is detached one commit back, so no branch is checked out.
    git(repo, {"checkout", "-q", "--detach", "HEAD~1"});
    snap = takeRepositorySnapshot(repo, kLimits);
    EXPECT_EQ(snap.branch, "") << "a detached HEAD has no branch";
}

TEST(RepositorySnapshot, ChangedFilesWithTheirTagsAndHostileNames) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    commitFile(repo, "gone.txt", "1", "c");
    commitFile(repo, "staged.txt", "1", "c");
    commitFile(repo, "both.txt", "1", "c");
    commitFile(repo, "old name.txt", "1", "c");
    // Each file reaches a different state: deleted in the work tree, staged, staged and then
    // changed again, and renamed in the index.
    QFile::remove(repo + "/gone.txt");
    writeFile(repo + "/staged.txt", "2");
    git(repo, {"add", "staged.txt"});
    writeFile(repo + "/both.txt", "2");
    git(repo, {"add", "both.txt"});
    writeFile(repo + "/both.txt", "3");
    git(repo, {"mv", "old name.txt", "new name.txt"});
    writeFile(repo + "/README.md", "changed\n");
    // Untracked names with spaces, quotes, non-ASCII text, a leading "--" as in an option, a
    // leading '#', and a tab.
    for (const char* name : {"my notes.txt", "\"quoted\".txt", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.txt",
                             "--output=README.md", "#x", "tab\there"})
        writeFile(repo + "/" + QString::fromUtf8(name), "new");

    const RepositorySnapshot snap = takeRepositorySnapshot(repo, kLimits);
    EXPECT_FALSE(snap.statusFailed);
    EXPECT_EQ(
        tagged(snap),
        (QStringList{"DELETED gone.txt", "MODIFIED README.md", "NEW \"quoted\".txt", "NEW #x",
                     "NEW --output=README.md", QStringLiteral("NEW café 日本.txt"), "NEW my notes.txt",
                     "NEW tab\there", "STAGED new name.txt", "STAGED staged.txt", "STAGED+MOD both.txt"}));
    // If the name "--output=README.md" were read as a git option, git would write into README.md;
    // its contents are still the ones written above.
    EXPECT_EQ(readFile(repo + "/README.md"), "changed\n") << "no name reached git as an option";
}

TEST(RepositorySnapshot, ANameThatIsNotUtf8KeepsTheListAndItsPlace) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    // A lone 0xE9 byte is not valid UTF-8, so the file is created with open() on the raw bytes.
    const QByteArray latin1Name = QFile::encodeName(repo) + "/caf\xe9.txt";
    const int fd = ::open(latin1Name.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    writeFile(repo + "/plain.txt", "x");
    const RepositorySnapshot snap = takeRepositorySnapshot(repo, kLimits);
    EXPECT_FALSE(snap.statusFailed);
    // The name that is not valid UTF-8 is still listed, and it sorts before plain.txt ('c' before
    // 'p'), so one odd name neither hides the other entry nor changes its place.
    ASSERT_EQ(snap.entries.size(), 2u);
    EXPECT_TRUE(snap.entries[0].path.startsWith("caf"));
    EXPECT_EQ(snap.entries[1].path, "plain.txt");
    // Qt cannot name this file to remove it with the sandbox.
    ::unlink(latin1Name.constData());
}

TEST(RepositorySnapshot, ConflictAndDeletedAgainstConflict) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    // Both files start from a shared base. The branch "other" changes both of them, while main
    // changes shared.txt and deletes removed.txt, so the merge stops with two conflicts.
    commitFile(repo, "shared.txt", "base\n", "base");
    commitFile(repo, "removed.txt", "base\n", "base");
    git(repo, {"checkout", "-q", "-b", "other"});
    commitFile(repo, "shared.txt", "theirs\n", "theirs");
    commitFile(repo, "removed.txt", "theirs\n", "theirs");
    git(repo, {"checkout", "-q", "main"});
    commitFile(repo, "shared.txt", "ours\n", "ours");
    git(repo, {"rm", "-q", "removed.txt"});
    git(repo, {"commit", "-q", "-m", "remove"});
    EXPECT_NE(gitStatus(repo, {"merge", "other"}), 0);
    // Deleted on one side and changed on the other is a conflict to resolve, not a deletion.
    EXPECT_EQ(tagged(takeRepositorySnapshot(repo, kLimits)),
              (QStringList{"CONFLICT removed.txt", "CONFLICT shared.txt"}));
}

TEST(RepositorySnapshot, TenThousandChangedFiles) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    QDir().mkpath(repo + "/many");
    // Ten thousand untracked files in a single folder, none of them added yet.
    for (int i = 0; i < 10000; ++i) writeFile(QStringLiteral("%1/many/file %2.txt").arg(repo).arg(i), "x");
    const RepositorySnapshot snap = takeRepositorySnapshot(repo, kLimits);
    EXPECT_EQ(snap.entries.size(), 1u) << "an untracked folder is one entry";
    git(repo, {"add", "many"});
    // Once they are staged, every file is listed on its own with index letter 'A'.
    const RepositorySnapshot staged = takeRepositorySnapshot(repo, kLimits);
    ASSERT_EQ(staged.entries.size(), 10000u);
    EXPECT_EQ(staged.entries.front().x, 'A');
}

TEST(RepositorySnapshot, ARemoteThatNeverAnswersEndsTheFetchAtItsLimit) {
    Sandbox box;
    // A server that accepts connections but never answers.
    LocalHttpServer silent(true);
    const QString repo = makeClonedRepo(box, "r");
    pointOriginAt(repo, silent.url());
    commitFile(repo, "a", "a", "ahead");
    GitTimeLimits limits;
    // A short network limit keeps the fetch below from waiting on the silent server for long.
    limits.networkMs = 500;
    const RepositorySnapshot snap = takeRepositorySnapshot(repo, limits);
    EXPECT_TRUE(snap.isRepo);
    EXPECT_TRUE(snap.hasRemote);
    // Taking the snapshot does not contact the remote, so it finishes with the one local commit
    // counted as ahead.
    EXPECT_EQ(snap.ahead, 1) << "counted against the last state fetched";
    // The fetch gives up at networkMs and reports failure instead of hanging.
    EXPECT_FALSE(fetchRemote(repo, "origin", limits));
}

TEST(RepositorySnapshot, AStatusThatFailsOrRunsOutOfTimeSaysSo) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    // A corrupt index still leaves a repository, but its status is reported as failed, with an
    // error that names the index.
    writeFile(repo + "/.git/index", "not an index");
    RepositorySnapshot snap = takeRepositorySnapshot(repo, kLimits);
    EXPECT_TRUE(snap.isRepo);
    EXPECT_TRUE(snap.statusFailed);
    EXPECT_TRUE(snap.statusError.contains("index")) << snap.statusError.toStdString();

    // A FIFO where the index belongs is refused at once, never waited on, and said as what it is:
    // the repository is not shown, rather than shown without its index.
    const QString fifo = makeRepo(box, "fifo");
    QFile::remove(fifo + "/.git/index");
    // A FIFO where .git/index should be; reading it would block until something wrote to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo + "/.git/index").constData(), 0600), 0);
    snap = takeRepositorySnapshot(fifo, kLimits);
    EXPECT_FALSE(snap.isRepo);
    EXPECT_EQ(snap.kind, RepoKind::unreadable);
    EXPECT_EQ(snap.kindDetail, ".git/index is a FIFO, not a file");

    // A reader that never ends is stopped at the time limit, and nothing is taken for an answer.
    std::optional<HangingReader> hanging(std::in_place);
    GitTimeLimits limits;
    // The local limit bounds how long the reader is waited on.
    limits.localMs = 500;
    snap = takeRepositorySnapshot(fifo, limits);
    hanging.reset();
    EXPECT_FALSE(snap.isRepo);
    EXPECT_TRUE(snap.lookFailed);
    EXPECT_TRUE(snap.statusError.contains("not read within")) << snap.statusError.toStdString();
}

// A repository whose folder's name is not UTF-8 is read, and commands run in it, by its bytes.
TEST(RepositorySnapshot, ARepositoryInAFolderNamedWithBytesThatAreNoUtf8IsReadAndFetched) {
    Sandbox box;
    const QString clone = makeClonedRepo(box, "proj");
    // The clone is moved to a folder whose name holds a lone 0xE9 byte, which cannot be
    // represented as UTF-8 text.
    const QByteArray bytes = QFile::encodeName(box.path("bad")) + "\xe9name";
    ASSERT_EQ(::rename(QFile::encodeName(clone).constData(), bytes.constData()), 0);
    // Put back, whatever the outcome, where the sandbox can remove it: it reads names as UTF-8 text.
    const auto putBack =
        qScopeGuard([&] { ::rename(bytes.constData(), QFile::encodeName(clone).constData()); });
    // The raw bytes are decoded into the QString that the snapshot is given, and the folder on
    // disk must be reached again through those same bytes.
    const QString folder = nativepath::decode(bytes);
    const RepositorySnapshot snap = takeRepositorySnapshot(folder, kLimits);
    EXPECT_TRUE(snap.isRepo);
    EXPECT_EQ(snap.topLevel, folder);
    EXPECT_EQ(snap.branch, "main");
    EXPECT_TRUE(snap.hasRemote);
    ASSERT_TRUE(snap.topLevel);
    // The fetch runs in the top level that the snapshot reported.
    EXPECT_TRUE(fetchRemote(*snap.topLevel, snap.pushRemote(), kLimits)) << "git runs in the folder itself";
}
