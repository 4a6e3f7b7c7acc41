// The pieces the entry point runs before the main loop: the lock, the state folder with the move
// of earlier folders into it, the crash records and the SIGTERM hand-over.
#include "app/process/CrashReporter.h"
#include "app/process/InstanceServer.h"
#include "app/process/ProgramFolder.h"
#include "app/process/SingleInstanceLock.h"
#include "app/process/TermSignalHandler.h"
#include "platform/GitPath.h"
#include "platform/PrivateFolder.h"
#include "support/SocketFolder.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each case gives the runtime, cache and home values in that order, with nullptr standing for an
// unset variable. The runtime folder is used as given, minus a trailing slash. Otherwise the
// folder is "dunmar" under the cache folder, or under home + "/.cache". A cache value with a
// trailing slash still yields one slash: "/home/u/.cache/" becomes "/home/u/.cache/dunmar". An
// empty or relative value is skipped as if unset.
TEST(SingleInstanceLock, TheFolderIsTheUsersOwn) {
    struct Case {
        const char* runtime;
        const char* cache;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/run/user/1000", "/c", "/h", "/run/user/1000"},
        {"/run/user/1000/", nullptr, "/h", "/run/user/1000"},
        {nullptr, "/home/u/.cache/", "/home/u", "/home/u/.cache/dunmar"},
        {nullptr, nullptr, "/home/u", "/home/u/.cache/dunmar"},
        {"", "relative", "/home/u", "/home/u/.cache/dunmar"}, // only absolute folders count
        {"relative/dir", nullptr, "/home/v/", "/home/v/.cache/dunmar"},
    };
    // The runtime value, or "(unset)", is streamed so that a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(instancelock::lockFolderFor(c.runtime, c.cache, c.home), c.expected)
            << (c.runtime ? c.runtime : "(unset)");
    // Lock and socket files sit directly in the folder they are given, under fixed names.
    EXPECT_EQ(instancelock::lockFilePath("/run/user/7"), "/run/user/7/Dunmar.lock");
    EXPECT_EQ(instancelock::socketFilePath("/run/user/7"), "/run/user/7/Dunmar.sock");
}

// Both variables are saved together with whether they were set, so the end of the test can unset a
// variable rather than leave it set to an empty value.
TEST(SingleInstanceLock, WithoutARuntimeFolderTheLockLivesInAPrivateCacheFolder) {
    QTemporaryDir cache;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool runtimeWasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const bool cacheWasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    // A runtime path that does not exist is passed over, so defaultLockFolder falls back to the
    // cache variable plus "/dunmar".
    qputenv("XDG_RUNTIME_DIR", "/nonexistent/run/user");
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    const std::string folder = instancelock::defaultLockFolder();
    EXPECT_EQ(folder, cache.path().toStdString() + "/dunmar");
    std::string problem;
    // ensurePrivateFolder creates the folder and writes its reason into problem when it refuses.
    // The stat that follows demands exactly owner-only rwx.
    ASSERT_TRUE(instancelock::ensurePrivateFolder(folder, &problem)) << problem;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A runtime folder that exists and is restricted to its owner is taken as it is, with no
    // "dunmar" appended, as the expectation below shows.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    EXPECT_EQ(instancelock::defaultLockFolder(), runtime.path().toStdString());
    // Restoring to the saved state matters because the environment is shared by every later test
    // in the same process.
    runtimeWasSet ? qputenv("XDG_RUNTIME_DIR", savedRuntime) : qunsetenv("XDG_RUNTIME_DIR");
    cacheWasSet ? qputenv("XDG_CACHE_HOME", savedCache) : qunsetenv("XDG_CACHE_HOME");
}

// chmod follows mkdir because mkdir's mode is reduced by the umask, and the folder must really be
// open to everyone for the refusal to be tested.
TEST(SingleInstanceLock, AFolderOrLockOthersCouldTouchIsRefusedAndSaysWhy) {
    QTemporaryDir dir;
    const std::string open = dir.filePath("open").toStdString();
    ::mkdir(open.c_str(), 0777);
    ::chmod(open.c_str(), 0777);
    std::string problem;
    EXPECT_FALSE(instancelock::ensurePrivateFolder(open, &problem));
    EXPECT_NE(problem.find("other users"), std::string::npos) << problem;

    // The link points at a folder that passed the check, so its refusal shows the link itself is
    // judged and not its target.
    const std::string link = dir.filePath("link").toStdString();
    const std::string mine = dir.filePath("mine").toStdString();
    ASSERT_TRUE(instancelock::ensurePrivateFolder(mine));
    ASSERT_EQ(::symlink(mine.c_str(), link.c_str()), 0);
    EXPECT_FALSE(instancelock::ensurePrivateFolder(link, &problem)) << "a link to a folder was trusted";

    // Only root can hand a file to a different owner, so without root this part is skipped
    // silently.
    if (::geteuid() == 0) {
        // A lock file made by another user first (only root can stage that here).
        const std::string path = instancelock::lockFilePath(mine);
        writeFile(QString::fromStdString(path), "");
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        problem.clear();
        // acquire refuses with -1 and fills problem, rather than taking a lock on a file someone
        // else owns.
        EXPECT_EQ(instancelock::acquire(path, &problem), -1);
        EXPECT_NE(problem.find("another user"), std::string::npos) << problem;
    }
}

// Both a short folder and one too deep for a socket address are tried. askToShow returns false
// while nothing listens. The show callback runs from the event loop, which is why qWaitFor spins
// events until the count reaches one.
TEST(SingleInstanceLock, ASecondStartAsksTheRunningCopyToShowItsWindow) {
    QTemporaryDir dir;
    // A runtime folder deeper than a socket address can name (107 bytes) is reached all the same.
    const QString deep = dir.filePath(QString(110, u'd'));
    ASSERT_TRUE(QDir().mkpath(deep));
    for (const QString& folder : {dir.path(), deep}) {
        const std::string socket = instancelock::socketFilePath(folder.toStdString());
        SCOPED_TRACE(socket);
        EXPECT_FALSE(instancelock::askToShow(socket)) << "no copy is listening yet";
        InstanceServer server(QString::fromStdString(socket));
        ASSERT_TRUE(server.isListening());
        int shown = 0;
        server.onShowRequested = [&shown] { ++shown; };
        EXPECT_TRUE(instancelock::askToShow(socket));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, testsupport::kPatienceMs));
        struct stat st {};
        // lstat, not stat, so a link standing in the socket's place would be seen as a link and
        // fail the S_ISSOCK check.
        ASSERT_EQ(::lstat(socket.c_str(), &st), 0) << "the socket lies in the runtime folder itself";
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        // No group or other permission bits may be set on the socket file.
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    // This proves the second pass really used a path longer than a socket address can hold.
    EXPECT_GE(instancelock::socketFilePath(deep.toStdString()).size(), sizeof(sockaddr_un::sun_path));
}

namespace {

// The path is copied together with its terminating NUL, so it must be shorter than sun_path. Only
// paths inside a SocketFolder are passed here.
sockaddr_un addressOf(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    return address;
}

// Returns a connected descriptor, or -1. A descriptor whose connect failed is closed first so it
// does not leak; a failed socket() already gives -1.
int connectTo(const std::string& socketPath) {
    const sockaddr_un address = addressOf(socketPath);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A non-blocking one-byte read. Zero means the server closed its end. An error other than "would
// block", such as a reset, counts as closed too. "Would block" means the connection is open and
// idle. A byte of data reads as open, and that byte is consumed.
bool closedByServer(int fd) {
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

} // namespace

// Binding and then closing leaves the socket file on disk with nobody listening. askToShow must
// fail on it, and InstanceServer must replace the file rather than fail to listen.
TEST(SingleInstanceLock, ASocketFileLeftByACrashedCopyIsReplacedByOneOnlyTheUserReaches) {
    const testsupport::SocketFolder dir;
    const std::string socket = instancelock::socketFilePath(dir.path());
    const sockaddr_un address = addressOf(socket);
    const int crashed = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(crashed, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(crashed); // the file stays, with no one behind it
    ASSERT_FALSE(instancelock::askToShow(socket));

    InstanceServer server(QString::fromStdString(socket));
    ASSERT_TRUE(server.isListening());
    struct stat st {};
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The replacement file has to get the same owner-only mode as a fresh one.
    EXPECT_EQ(st.st_mode & 077, 0u) << "other users could ask the running copy";
    int shown = 0;
    server.onShowRequested = [&shown] { ++shown; };
    EXPECT_TRUE(instancelock::askToShow(socket));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, testsupport::kPatienceMs));
}

// Each case's pieces are sent separately, with events processed in between, so the server receives
// them as separate reads. Every case ends with the server closing the client. "show\nshow\n" shows
// only once, and kMaxLineBytes bytes without a newline are dropped unshown.
TEST(SingleInstanceLock, OnlyTheOneShortLineShowsTheWindowAndEveryOtherClientIsClosed) {
    using namespace std::chrono_literals;
    struct Case {
        const char* what;
        std::vector<QByteArray> pieces;
        bool lingers; // only the time limit closes it
        int shown;
    };
    const std::vector<Case> cases = {
        {"the line in two pieces", {"sh", "ow\n"}, false, 1},
        {"the line twice at once", {"show\nshow\n"}, false, 1},
        {"another line", {"hide\n"}, false, 0},
        {"a line's worth without its end", {QByteArray(InstanceServer::kMaxLineBytes, 's')}, false, 0},
        {"the line without its end", {"show"}, true, 0},
        {"nothing", {}, true, 0},
    };
    const testsupport::SocketFolder dir;
    const std::string socket = instancelock::socketFilePath(dir.path());
    InstanceServer server(QString::fromStdString(socket));
    ASSERT_TRUE(server.isListening());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int shown = 0;
        server.onShowRequested = [&shown] { ++shown; };
        // Lingering cases can only end by the timeout, so it is 100 ms for them. The others get
        // 600 s, which means any close they see must come from the server reading their input.
        server.clientTimeout = c.lingers ? 100ms : 600s;
        const int client = connectTo(socket);
        ASSERT_GE(client, 0);
        for (const QByteArray& piece : c.pieces) {
            // MSG_NOSIGNAL turns a send on a socket the server already closed into an error
            // instead of a SIGPIPE that would end the test process.
            ASSERT_EQ(::send(client, piece.constData(), piece.size(), MSG_NOSIGNAL), piece.size());
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return closedByServer(client); }, testsupport::kPatienceMs));
        EXPECT_EQ(shown, c.shown);
        ::close(client);
    }
}

// kMaxClients silent clients fill every place, and the ten-minute timeout keeps the server from
// closing any of them. The next client must be closed at once, while the silent ones stay open
// until this side closes them.
TEST(SingleInstanceLock, ClientsBeyondTheLimitAreClosedAtOnceAndTheirPlacesFreedLater) {
    const testsupport::SocketFolder dir;
    const std::string socket = instancelock::socketFilePath(dir.path());
    InstanceServer server(QString::fromStdString(socket));
    server.clientTimeout = std::chrono::minutes(10);
    int shown = 0;
    server.onShowRequested = [&shown] { ++shown; };
    std::vector<int> silent;
    for (int i = 0; i < InstanceServer::kMaxClients; ++i) silent.push_back(connectTo(socket));
    const int oneTooMany = connectTo(socket);
    ASSERT_GE(oneTooMany, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedByServer(oneTooMany); }, testsupport::kPatienceMs));
    ::close(oneTooMany);
    for (int fd : silent) {
        EXPECT_FALSE(closedByServer(fd));
        ::close(fd);
    }
    // The server may take the next connection before it reads that the others ended; a later start
    // then finds a place.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll in which nothing has been shown asks again, so a start refused while the
            // places were still taken is simply retried.
            if (shown == 0) instancelock::askToShow(socket);
            return shown > 0;
        },
        testsupport::kPatienceMs))
        << "the ended clients kept their places";
}

// A leftover file does not block acquire. The second acquire in the same process must fail, so the
// lock conflicts even within one process, and closing the descriptor releases it.
TEST(SingleInstanceLock, TheLockNotTheFileDecides) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Dunmar.lock").toStdString();
    writeFile(QString::fromStdString(path), ""); // a file left by a crashed copy

    const int first = instancelock::acquire(path);
    ASSERT_GE(first, 0);
    EXPECT_EQ(instancelock::acquire(path), -1) << "a second holder got the lock";
    // The descriptor carries close-on-exec, so programs started later cannot hold the lock alive.
    EXPECT_TRUE(::fcntl(first, F_GETFD) & FD_CLOEXEC) << "shells started later would inherit the lock";
    ::close(first);

    const int again = instancelock::acquire(path);
    EXPECT_GE(again, 0) << "the lock outlived its holder";
    ::close(again);
    // readAll gives an empty array for an empty file, so this shows the lock leaves the file's
    // content untouched.
    EXPECT_EQ(readAll(QString::fromStdString(path)), QByteArray()) << "the lock file is never written";
}

// umask(umask(0)) reads the current mask by setting 0 and then putting the old mask back. For
// example, with a 022 umask the file must be 0600, and with 077 it must also be 0600.
TEST(SingleInstanceLock, ANewLockFileIsPrivate) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Dunmar.lock").toStdString();
    const int fd = instancelock::acquire(path);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u & ~static_cast<unsigned>(::umask(::umask(0))));
    ::close(fd);
    // acquire does not create a missing parent folder; it just returns -1.
    EXPECT_EQ(instancelock::acquire(dir.filePath("missing/Dunmar.lock").toStdString()), -1);
}

// choose returns the first candidate the predicate accepts, and the first candidate when none is
// accepted. For example, with only the homebrew path present that path wins, and with none present
// "/usr/bin/git" is returned. only turns a fixed list into such a predicate.
TEST(GitPath, FirstExecutableCandidateElseTheUsualPlace) {
    const QStringList places = gitpath::candidates();
    ASSERT_EQ(places, QStringList({"/usr/bin/git", "/usr/local/bin/git", "/opt/homebrew/bin/git"}));
    auto only = [](QStringList present) {
        return [present](const QString& p) { return present.contains(p); };
    };
    EXPECT_EQ(gitpath::choose(places, only({"/usr/local/bin/git", "/opt/homebrew/bin/git"})),
              "/usr/local/bin/git");
    EXPECT_EQ(gitpath::choose(places, only({"/opt/homebrew/bin/git"})), "/opt/homebrew/bin/git");
    EXPECT_EQ(gitpath::choose(places, only({"/usr/bin/git", "/opt/homebrew/bin/git"})), "/usr/bin/git");
    EXPECT_EQ(gitpath::choose(places, only({})), "/usr/bin/git");
    // A folder or a plain file at the place is not a git to run.
    QTemporaryDir dir;
    writeFile(dir.filePath("git"), "not a program");
    // A plain file without execute bits is rejected, and so is a folder, even though folders carry
    // execute bits.
    EXPECT_FALSE(gitpath::isExecutableFile(dir.filePath("git")));
    EXPECT_FALSE(gitpath::isExecutableFile(dir.path()));
    // Owner read and execute are enough for the same file to count as a program.
    QFile::setPermissions(dir.filePath("git"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(gitpath::isExecutableFile(dir.filePath("git")));
}

// The program's folder is the state folder; the folders of earlier versions and of the former name
// are moved into it.
struct FolderFixture : testing::Test {
    // Each test gets a fresh temporary home. The former and earlier paths are computed from it by
    // programfolder, while the current state folder is fixed here.
    QTemporaryDir home;
    QString former() const { return programfolder::formerPath(home.path()); }
    QString earlier() const { return programfolder::earlierPath(home.path()); }
    QString current() const { return home.filePath(".local/state/dunmar"); }
    // The "latest" link is relative, so after a move it should resolve inside the new folder; the
    // first takeover test checks its target.
    void makeFormer() {
        ASSERT_TRUE(QDir().mkpath(former() + "/themes"));
        writeFile(former() + "/history", "ls\ncd /tmp\n");
        writeFile(former() + "/themes/night", "dark");
        ASSERT_EQ(::symlink("history", QFile::encodeName(former() + "/latest").constData()), 0);
    }
    void makeEarlier() {
        ASSERT_TRUE(QDir().mkpath(earlier() + "/history"));
        writeFile(earlier() + "/crash.log", "Dunmar crashed with signal 11\n");
        writeFile(earlier() + "/history/TAB-1", "make\n");
    }
    // The home folder's own entries.
    QStringList homeEntries() const {
        // Hidden entries are included, since the program's folders in home are dot-folders.
        return QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// The takeover runs during the launch, after the entry point has created the state folder.
TEST_F(FolderFixture, TheNewFolderMadeAtStartDoesNotPreventTheTakeover) {
    // The state folder already exists but is still empty. An empty folder must not count as one in
    // use, so the takeover proceeds.
    makeFormer();
    ASSERT_TRUE(programfolder::ensurePrivate(current())); // what the entry point does first
    EXPECT_EQ(programfolder::takeOverFormerFolder(home.path(), current()), programfolder::Takeover::tookOver);
    EXPECT_EQ(readAll(current() + "/history"), "ls\ncd /tmp\n");
    EXPECT_EQ(readAll(current() + "/themes/night"), "dark");
    // The relative link now resolves to the history file inside the state folder.
    EXPECT_EQ(QFileInfo(current() + "/latest").symLinkTarget(), current() + "/history");
    EXPECT_FALSE(QFileInfo::exists(former()));
    // Only "dunmar" may remain in the state folder's parent, so no temporary copy is left behind
    // beside it.
    EXPECT_EQ(QDir(current() + "/..").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"dunmar"})
        << "no staging copy is left beside it";
}

TEST_F(FolderFixture, WithoutANewFolderTheFormerOneIsMovedOver) {
    makeFormer();
    EXPECT_EQ(programfolder::takeOverFormerFolder(home.path(), current()), programfolder::Takeover::tookOver);
    EXPECT_EQ(readAll(current() + "/themes/night"), "dark");
    EXPECT_FALSE(QFileInfo::exists(former()));
}

// With no former folder nothing happens, and the state folder is not even created.
TEST_F(FolderFixture, ANewFolderInUseAndAMissingFormerOneAreLeftAlone) {
    EXPECT_EQ(programfolder::takeOverFormerFolder(home.path(), current()),
              programfolder::Takeover::nothingToTakeOver);
    EXPECT_FALSE(QFileInfo::exists(current()));

    makeFormer();
    ASSERT_TRUE(programfolder::ensurePrivate(current()));
    // A state folder that already has content counts as in use. The takeover then leaves the
    // former folder and its files untouched.
    writeFile(current() + "/crash.log", "Dunmar crashed with signal 11\n");
    EXPECT_EQ(programfolder::takeOverFormerFolder(home.path(), current()),
              programfolder::Takeover::folderInUse);
    EXPECT_EQ(readAll(former() + "/history"), "ls\ncd /tmp\n");
    EXPECT_FALSE(QFileInfo::exists(current() + "/history"));
}

TEST_F(FolderFixture, AFailedCopyLeavesBothFoldersAsTheyWere) {
    makeFormer();
    // A named pipe cannot be copied as a file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(former() + "/pipe").constData(), 0600), 0);
    ASSERT_TRUE(programfolder::ensurePrivate(current()));
    EXPECT_EQ(programfolder::takeOverFormerFolder(home.path(), current()), programfolder::Takeover::failed);
    EXPECT_EQ(readAll(former() + "/history"), "ls\ncd /tmp\n");
    EXPECT_TRUE(QDir(current()).isEmpty());
    EXPECT_EQ(QDir(current() + "/..").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"dunmar"});
}

// ~/.glimmerdock goes into the state folder once, whole or into one the usage log already made;
// afterwards the home folder holds nothing of the program's but .local.
TEST_F(FolderFixture, TheEarlierFolderMovesIntoTheStateFolderOnce) {
    // Home is wiped and rebuilt on each pass, so the two cases start from the same earlier folder.
    // aiusage.log survives only when it was written before the move.
    for (const bool stateFolderInUse : {false, true}) {
        SCOPED_TRACE(stateFolderInUse ? "into a state folder in use" : "into no state folder");
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        makeEarlier();
        if (stateFolderInUse) {
            ASSERT_TRUE(programfolder::ensurePrivate(current()));
            writeFile(current() + "/aiusage.log", "[2031-01-01 00:00:00 +0000] HTTP 200\n");
        }
        EXPECT_EQ(programfolder::moveEarlierFolder(home.path(), current()), programfolder::Move::moved);
        EXPECT_EQ(readAll(current() + "/crash.log"), "Dunmar crashed with signal 11\n");
        EXPECT_EQ(readAll(current() + "/history/TAB-1"), "make\n");
        EXPECT_EQ(QFileInfo::exists(current() + "/aiusage.log"), stateFolderInUse);
        // After the move the state folder may not be readable or searchable by group or others.
        EXPECT_EQ(QFileInfo(current()).permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                  QFile::Permissions());
        EXPECT_EQ(homeEntries(), QStringList{".local"});

        // A second call finds nothing and changes nothing, so the move runs once.
        EXPECT_EQ(programfolder::moveEarlierFolder(home.path(), current()),
                  programfolder::Move::nothingToMove);
        EXPECT_EQ(homeEntries(), QStringList{".local"});
        EXPECT_EQ(readAll(current() + "/crash.log"), "Dunmar crashed with signal 11\n");
    }
}

// Where both folders hold the same name, the state folder's newer file wins and the earlier copy
// stays where it was. Names that do not clash move over and disappear from the earlier folder, so
// the result is partlyMoved.
TEST_F(FolderFixture, WhatTheStateFolderAlreadyHasStaysInTheEarlierFolder) {
    makeEarlier();
    ASSERT_TRUE(programfolder::ensurePrivate(current()));
    writeFile(current() + "/crash.log", "newer\n");
    EXPECT_EQ(programfolder::moveEarlierFolder(home.path(), current()), programfolder::Move::partlyMoved);
    EXPECT_EQ(readAll(current() + "/crash.log"), "newer\n");
    EXPECT_EQ(readAll(current() + "/history/TAB-1"), "make\n");
    EXPECT_EQ(readAll(earlier() + "/crash.log"), "Dunmar crashed with signal 11\n") << "nothing is lost";
    EXPECT_FALSE(QFileInfo::exists(earlier() + "/history"));
}

// Folders an earlier version left readable by everyone (0755, files 0644) are private once the
// program has looked at them, also when they have to stay where they are.
TEST_F(FolderFixture, AnEarlierFolderThatStaysIsPrivate) {
    // A path that cannot be lstat'ed counts here as not readable by others, and lstat judges a
    // link by itself rather than its target.
    const auto othersMayRead = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 077) != 0;
    };
    makeEarlier();
    makeFormer();
    // The chmod opens every path to others, which the calls below must undo even though both
    // folders stay in place.
    for (const QString& path : {earlier(), earlier() + "/crash.log", former(), former() + "/history"})
        ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0755 : 0644);
    ASSERT_TRUE(programfolder::ensurePrivate(current()));
    writeFile(current() + "/crash.log", "newer\n");
    // A crash.log that already exists in the state folder keeps the earlier folder from moving
    // whole. That leaves the state folder in use, so the former folder is not taken over either.
    ASSERT_EQ(programfolder::moveEarlierFolder(home.path(), current()), programfolder::Move::partlyMoved);
    ASSERT_EQ(programfolder::takeOverFormerFolder(home.path(), current()),
              programfolder::Takeover::folderInUse);
    for (const QString& path : {earlier(), earlier() + "/crash.log", former(), former() + "/history"})
        EXPECT_FALSE(othersMayRead(path)) << path.toStdString();
}

// What Qt's own dialogs remember goes into the program's private folder, and is private there.
TEST(QtSettings, QtsOwnSettingsFileIsPrivate) {
    // Unlike the previous test, a path that cannot be stat'ed counts as readable, so a missing
    // folder or file fails the check.
    const auto othersMayRead = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) != 0 || (st.st_mode & 077) != 0;
    };
    // A first start, and one after an earlier version left the file readable by everyone.
    for (const bool leftByEarlier : {false, true}) {
        SCOPED_TRACE(leftByEarlier ? "left by an earlier version" : "first start");
        QTemporaryDir config;
        const QString folder = config.filePath("dunmar");
        const QString file = folder + "/QtProject.conf";
        if (leftByEarlier) {
            ASSERT_TRUE(QDir().mkpath(folder));
            writeFile(file, "[FileDialog]\n");
            ::chmod(QFile::encodeName(file).constData(), 0644);
        }
        // From here on, QSettings in user scope for the "QtProject" organisation write to
        // folder/QtProject.conf, as the check on fileName shows.
        privatefolder::keepQtSettingsIn(folder);
        {
            // What the file dialog does when it closes.
            QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
            settings.setValue(QStringLiteral("FileDialog/lastVisited"),
                              QStringLiteral("/home/someone/secret"));
            settings.sync();
            EXPECT_EQ(settings.fileName(), file);
        }
        // A non-empty file proves the value was really written there, and the mode checks are not
        // looking at a file left empty.
        EXPECT_GT(QFileInfo(file).size(), 0);
        EXPECT_FALSE(othersMayRead(folder));
        EXPECT_FALSE(othersMayRead(file));
    }
    // The rest of the run keeps Qt's own place.
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, standard);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, standard);
}

TEST(CrashReport, TextOfAnUncaughtException) {
    // when is a Unix time in seconds, rendered in UTC with a +0000 offset.
    crash::CrashReport report;
    report.exceptionName = "std::runtime_error";
    report.reason = "disk full";
    report.frames = {"0 Dunmar 0x1 main", "1 libc 0x2 start"};
    report.when = 1700000000; // 2023-11-14 22:13:20 UTC
    EXPECT_EQ(crash::formatCrashReport(report),
              "=== Dunmar Crash Report ===\nDate: 2023-11-14 22:13:20 +0000\nException: std::runtime_error\n"
              "Reason: disk full\nStack Trace:\n0 Dunmar 0x1 main\n1 libc 0x2 start\n"
              "===================================");
    // Without a reason the report says "unknown". With no frames, an empty line lies between
    // "Stack Trace:" and the closing bar.
    report.reason.reset();
    report.frames.clear();
    EXPECT_NE(crash::formatCrashReport(report).find("\nReason: unknown\nStack Trace:\n\n===="),
              std::string::npos);
}

TEST(CrashReport, SignalLine) {
    // formatSignalLine fills the caller's buffer and returns the number of bytes written. The text
    // is built from that count, so no terminating NUL is relied on.
    char line[64];
    for (int sig : {4, 6, 11, 134}) {
        const std::size_t n = crash::formatSignalLine(sig, line, sizeof line);
        EXPECT_EQ(std::string(line, n), "Dunmar crashed with signal " + std::to_string(sig) + "\n");
    }
    // With a 10-byte buffer it writes exactly 10 bytes, cutting the line short rather than running
    // past the end.
    EXPECT_EQ(crash::formatSignalLine(11, line, 10), 10u); // cut, never past the buffer
    // The order of the fatal signals is checked as well as the set.
    EXPECT_EQ(crash::fatalSignals(), (std::vector<int>{SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}));
}

namespace {
[[noreturn]] void throwDiskFull() {
    throw std::runtime_error("the disk is full");
}
// Nothing catches the exception: like one escaping the main loop, it ends in std::terminate.
void throwUncaught(const std::string& logPath) noexcept {
    // Setup runs inside the death-test child, so its handlers are never installed in the test
    // process itself.
    crash::setupCrashReporting(logPath);
    throwDiskFull();
}
} // namespace

// The "fast" style forks and runs the statement in the child. A signal line and a half-written
// temporary report are left beforehand, so the report must replace the first and remove the
// second.
TEST(CrashReportDeathTest, AnUncaughtExceptionKeepsItsReportAndEndsByAbort) {
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const std::string log = dir.filePath("crash.log").toStdString();
    writeFile(dir.filePath("crash.log"), "Dunmar crashed with signal 11\n");
    // What an earlier version's report cut short left under its fixed temporary name.
    writeFile(dir.filePath("crash.log.tmp"), "=== Dunmar Crash Report ===\nDate: ");
    EXPECT_EXIT(throwUncaught(log), testing::KilledBySignal(SIGABRT), "");

    const std::string text = readAll(QString::fromStdString(log)).toStdString();
    // The abort that follows the report must not replace it with the signal line.
    EXPECT_EQ(text.rfind("=== Dunmar Crash Report ===\nDate: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nException: std::runtime_error\nReason: the disk is full\nStack Trace:\n"),
              std::string::npos)
        << text;
    const std::size_t stackStart = text.find("Stack Trace:\n");
    // Counting from "Stack Trace:" there must be at least three newlines: the one ending that line
    // plus at least two frame lines.
    EXPECT_GE(std::count(text.begin() + static_cast<long>(stackStart), text.end(), '\n'), 3) << "no stack:\n"
                                                                                             << text;
    EXPECT_TRUE(text.ends_with("\n===================================")) << text;
    // Only crash.log may remain, so the leftover .tmp file is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"crash.log"});
}

namespace {
// std::abort only runs if raise returns, which keeps the function from returning.
[[noreturn]] void crashWithSignal(const std::string& logPath, int signal) {
    crash::setupCrashReporting(logPath);
    std::raise(signal);
    std::abort();
}
} // namespace

// Each signal replaces a longer earlier report outright, so the file must be cut to the line and
// not just overwritten at its start. The child is still killed by the same signal.
TEST(CrashReportDeathTest, AFatalSignalReplacesTheLogWithItsLine) {
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const std::string log = dir.filePath("crash.log").toStdString();
    for (int sig : {SIGBUS, SIGFPE, SIGILL}) {
        writeFile(dir.filePath("crash.log"), "=== Dunmar Crash Report ===\na much longer earlier report\n");
        EXPECT_EXIT(crashWithSignal(log, sig), testing::KilledBySignal(sig), "");
        EXPECT_EQ(readAll(dir.filePath("crash.log")).toStdString(),
                  "Dunmar crashed with signal " + std::to_string(sig) + "\n");
    }
    // Without its folder the log is not written and the crash goes on as usual.
    EXPECT_EXIT(crashWithSignal(dir.filePath("gone/crash.log").toStdString(), SIGSEGV),
                testing::KilledBySignal(SIGSEGV), "");
}

// Signals are sent to this process itself. The handler only records them, and the callback runs
// later from processEvents. waitForCalls spins events for up to five seconds until the count is
// reached.
TEST(TermSignalHandler, EachEndingSignalRunsTheCallbackOnTheMainLoop) {
    TermSignalHandler handler;
    int calls = 0;
    handler.onTerminate = [&] { ++calls; };
    const auto waitForCalls = [&](int count) {
        QElapsedTimer timer;
        timer.start();
        while (calls < count && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return calls == count;
    };
    // Two signals before the loop gets to them count as one request.
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
    // The callback must not have run yet, since no events have been processed since the signals
    // arrived.
    EXPECT_EQ(calls, 0) << "the handler itself must not run the callback";
    EXPECT_TRUE(waitForCalls(1));

    // Every way a terminal, a session or `kill` ends a program politely.
    int expected = 1;
    // Each signal in kSignals must add exactly one call, which also shows the handler stays
    // installed after the first signal.
    for (const int signal : TermSignalHandler::kSignals) {
        ASSERT_EQ(::kill(::getpid(), signal), 0);
        EXPECT_TRUE(waitForCalls(++expected)) << strsignal(signal);
    }
}
