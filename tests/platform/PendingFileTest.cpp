// A save killed at any moment leaves nothing beside the user's file for long: every writer of the
// program is killed (SIGKILL, in a child process) at each step of its pending file in turn, and the
// next save into that folder, or the next start, must find only the file, whole, old or new. A
// pending file that a live writer holds is never taken for a leftover, and nothing but our own
// leftovers ever goes. The last test lists, from the program's source, every place that makes a
// file under one name to rename it to another: only the door does.
#include "platform/PendingFile.h"

#include "platform/AtomicFile.h"
#include "platform/ReplaceAtName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Larger than the piece a pending file writes between two steps, so that a kill can come between
// two parts of the content.
QByteArray content(char fill) {
    return QByteArray(3 * 1024 * 1024 / 2, fill);
}

// Every writer of the program that goes through a pending file, as its callers use it.
struct Writer {
    const char* name;
    std::function<bool(const QString& path, const QByteArray& bytes)> save;
    bool makesNew = false; // writes only where no file is
};

bool placeWhereNothingIs(const QString& path, const QByteArray& bytes) {
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    bool placed = false;
    {
        pendingfile::PendingFile pending(folder, 0644);
        placed = pending.write(bytes.constData(), size_t(bytes.size())) &&
                 pending.place(QFile::encodeName(QFileInfo(path).fileName()).constData(),
                               pendingfile::PendingFile::Over::nothing);
    }
    ::close(folder);
    return placed;
}

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all{
        // The stores, the recovery files, the editor's save-as.
        {"write",
         [](const QString& path, const QByteArray& bytes) { return atomicfile::write(path, bytes); }},
        // The settings file, read and merged.
        {"update",
         [](const QString& path, const QByteArray& bytes) {
             const auto compose = [&bytes](const atomicfile::Reading&) {
                 return atomicfile::Composed{atomicfile::Composed::Step::write, bytes, {}};
             };
             return atomicfile::update(path, 64 << 20, compose, nullptr) == atomicfile::Outcome::written;
         }},
        // The editor's save of the file it read.
        {"replaceAtName",
         [](const QString& path, const QByteArray& bytes) { return atomicfile::replaceAtName(path, bytes); }},
        // A file made only where none is (the updater's verdict); the next save makes it anew.
        {"where nothing is",
         [](const QString& path, const QByteArray& bytes) {
             QFile::remove(path);
             return placeWhereNothingIs(path, bytes);
         },
         true},
    };
    return all;
}

int gKillAt = 0;
int gStepsTaken = 0;
void killAtStep(pendingfile::Step) {
    if (++gStepsTaken == gKillAt) ::raise(SIGKILL);
}

// Runs `work` in a child process that is killed at the pending file's step number `at` (from 1);
// whether the kill came (else the work ran to its end).
bool killedAtStep(int at, bool unnamed, const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        pendingfile::setUnnamedAllowed(unnamed);
        gKillAt = at;
        pendingfile::setStepSeam(killAtStep);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed without a kill";
    return false;
}

struct UnnamedAllowed {
    explicit UnnamedAllowed(bool allowed) { pendingfile::setUnnamedAllowed(allowed); }
    ~UnnamedAllowed() { pendingfile::setUnnamedAllowed(true); }
};

} // namespace

TEST(PendingFile, AWriterKilledAtEveryStepLeavesOnlyTheFileAfterTheNextSaveOrStart) {
    const QByteArray old = content('o');
    const QByteArray saved = content('n');
    const QByteArray next = content('x');
    for (const Writer& writer : writers()) {
        for (const bool unnamed : {true, false}) {
            for (const bool byStart : {false, true}) {
                SCOPED_TRACE(std::string(writer.name) + (unnamed ? ", unnamed" : ", named from the start") +
                             (byStart ? ", then a start" : ", then a save"));
                const UnnamedAllowed mode(unnamed);
                int kills = 0;
                for (int at = 1;; ++at) {
                    SCOPED_TRACE(at);
                    QTemporaryDir dir;
                    const QString path = dir.filePath("notes.txt");
                    if (!writer.makesNew) writeFile(path, old);
                    const bool killed = killedAtStep(at, unnamed, [&] { return writer.save(path, saved); });
                    const QByteArray now = QFile::exists(path) ? readAll(path) : QByteArray();
                    EXPECT_TRUE(now == (writer.makesNew ? QByteArray() : old) || now == saved)
                        << "a part of a file under its name";
                    if (!killed) {
                        EXPECT_EQ(now, saved);
                        EXPECT_EQ(entries(dir.path()), QStringList{"notes.txt"});
                        break;
                    }
                    ++kills;
                    if (byStart) {
                        pendingfile::sweep(QFile::encodeName(dir.path()).constData());
                        EXPECT_EQ(QFile::exists(path) ? readAll(path) : QByteArray(), now);
                        EXPECT_EQ(entries(dir.path()),
                                  now.isEmpty() ? QStringList() : QStringList{"notes.txt"});
                    } else {
                        ASSERT_TRUE(writer.save(path, next));
                        EXPECT_EQ(readAll(path), next);
                        EXPECT_EQ(entries(dir.path()), QStringList{"notes.txt"});
                    }
                    ASSERT_LT(at, 50) << "the save never ends";
                }
                EXPECT_GE(kills, 4) << "made, a part written, the whole written, placed";
            }
        }
    }
}

namespace {

int gStopAt = 0;
int gStopped = 0;
int gToParent = -1;
int gFromParent = -1;
// Says "stopped" to the test and waits for its word to go on.
void stopAtStep(pendingfile::Step) {
    if (++gStopped != gStopAt) return;
    char word = 's';
    if (::write(gToParent, &word, 1) != 1) _exit(3);
    if (::read(gFromParent, &word, 1) != 1) _exit(4);
}

} // namespace

// Another copy of the program (or another user's) in the middle of a save into the same folder: the
// pending file it holds is never taken for a leftover, neither by a save nor by a start, and its
// save ends well.
TEST(PendingFile, ALiveWritersPendingFileStaysThroughOtherSavesAndStarts) {
    struct Case {
        const char* name;
        bool unnamed;
        pendingfile::Step step;
    };
    const Case cases[] = {
        {"unnamed, given its name for the rename", true, pendingfile::Step::named},
        {"named from the start, just made", false, pendingfile::Step::made},
        {"named from the start, written", false, pendingfile::Step::written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.txt");
        writeFile(path, "old\n");
        int toParent[2];
        int fromParent[2];
        ASSERT_EQ(::pipe(toParent), 0);
        ASSERT_EQ(::pipe(fromParent), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            pendingfile::setUnnamedAllowed(c.unnamed);
            gToParent = toParent[1];
            gFromParent = fromParent[0];
            // A content of one piece takes these steps: made, written, named (an unnamed one), placed.
            gStopAt = c.step == pendingfile::Step::made ? 1 : c.step == pendingfile::Step::written ? 2 : 3;
            pendingfile::setStepSeam(stopAtStep);
            _exit(atomicfile::replaceAtName(path, "new\n") ? 0 : 1);
        }
        ::close(toParent[1]);
        ::close(fromParent[0]);
        char word = 0;
        ASSERT_EQ(::read(toParent[0], &word, 1), 1) << "the writer never reached its step";

        const QStringList during = entries(dir.path());
        ASSERT_EQ(during.size(), 2) << during.join(", ").toStdString();
        const QString pending = during.filter(pendingfile::kNamePrefix).value(0);
        ASSERT_TRUE(pendingfile::isPendingName(QFile::encodeName(pending).constData()));
        // Another writer's save into the folder, and a start.
        ASSERT_TRUE(atomicfile::write(dir.filePath("other.txt"), "other\n"));
        EXPECT_EQ(pendingfile::sweep(QFile::encodeName(dir.path()).constData()), 0);
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(pending))) << "a live writer's pending file was removed";

        ASSERT_EQ(::write(fromParent[1], "g", 1), 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        ::close(toParent[0]);
        ::close(fromParent[1]);
        EXPECT_EQ(readAll(path), "new\n");
        EXPECT_EQ(entries(dir.path()), (QStringList{"notes.txt", "other.txt"}));
    }
}

namespace {

// Sets the times of `path` to `secondsAgo` before now.
void age(const QString& path, int secondsAgo) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A name as a pending file gets, and the same with its character at `at` (from the end) changed.
std::string ourName() {
    char name[pendingfile::kNameSize];
    pendingfile::freshName(name);
    return name;
}
std::string withChange(std::string name, size_t fromEnd) {
    char& c = name[name.size() - 1 - fromEnd];
    c = c == '0' ? '1' : '0';
    return name;
}
std::string upperCased(std::string name) {
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

// Only what a writer that is gone left, and only ours: a name of ours that nobody holds. A file the
// user named alike (by hand, or after one of ours), a pending file held by a live writer, one of
// another kind and one of another user stay; so does a copy of the earlier editor's saves until it
// has not changed for a while, since that version held no lock on it.
TEST(PendingFile, ASweepRemovesOnlyOurLeftoversThatNobodyHolds) {
    enum class Make { file, heldFile, fifo, folder, link, othersFile };
    struct Case {
        std::string name;
        Make make;
        int secondsAgo;
        bool removed;
    };
    const std::string ours = ourName();
    std::vector<Case> cases = {
        {ours, Make::file, 0, true},
        {ourName(), Make::file, 3600, true},
        {ourName(), Make::heldFile, 0, false},
        {ourName(), Make::fifo, 0, false},
        {ourName(), Make::folder, 0, false},
        {ourName(), Make::link, 0, false},
        {ourName(), Make::othersFile, 0, false},
        // The user's own files.
        {".dunmar-pending-", Make::file, 0, false},
        {".dunmar-pending-notes", Make::file, 0, false},
        {".dunmar-pending-1fyap7vq484ev", Make::file, 3600, false},
        {".dunmar-pending-zzzzzzzzzzzzzzzzz", Make::file, 0, false},
        {ours + "0", Make::file, 0, false},
        {withChange(ours, 0), Make::file, 0, false}, // the check
        {withChange(ours, 6), Make::file, 0, false}, // the random part
        {upperCased(ours), Make::file, 0, false},
        {ours + ".txt", Make::file, 0, false},
        {ours.substr(1), Make::file, 0, false},
        {"notes.txt.tmp-7asdwjuqlsgi", Make::file, 3600, false},
        // The earlier editor's.
        {".dunmar-save-7asdwjuqlsgi", Make::file, 3600, true},
        {".dunmar-save-0fyap7vq484ev", Make::file, 3600, true},
        {".dunmar-save-1fyap7vq484ev", Make::file, 60, false},
        {".dunmar-save-2fyap7vq484ev", Make::heldFile, 3600, false},
        {".dunmar-save-", Make::file, 3600, false},
        {".dunmar-save-notes", Make::file, 3600, false},
        {".dunmar-save-zzzzzzzzzzzzz", Make::file, 3600, false}, // more than 64 bits
    };
    // Only root can give a file to another user (CI runs as root); a user's own sweep never meets
    // another user's file but root's.
    if (::geteuid() != 0) std::erase_if(cases, [](const Case& c) { return c.make == Make::othersFile; });
    QTemporaryDir dir;
    std::vector<int> held;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromStdString(c.name));
        const QByteArray name = QFile::encodeName(path);
        switch (c.make) {
        case Make::file:
        case Make::heldFile:
        case Make::othersFile:
            writeFile(path, "a part of a save\n");
            break;
        case Make::fifo:
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
            break;
        case Make::folder:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case Make::link:
            ASSERT_EQ(::symlink("notes.txt", name.constData()), 0);
            break;
        }
        if (c.make == Make::heldFile) {
            // A writer's lock, on a description of its own as another process has it.
            const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            held.push_back(fd);
        }
        if (c.make == Make::othersFile) {
            ASSERT_EQ(::chown(name.constData(), 4321, 4321), 0);
        }
        if (c.secondsAgo) age(path, c.secondsAgo);
    }
    writeFile(dir.filePath("notes.txt"), "the user's file\n");

    pendingfile::sweep(QFile::encodeName(dir.path()).constData());
    for (const Case& c : cases) {
        const QFileInfo info(dir.filePath(QString::fromStdString(c.name)));
        EXPECT_EQ(!info.exists() && !info.isSymLink(), c.removed) << c.name;
    }
    EXPECT_EQ(readAll(dir.filePath("notes.txt")), "the user's file\n");
    for (const int fd : held) ::close(fd);
}

namespace {

// The places in the program that may name a file's content first and rename it later, with why:
// each occurrence is counted, so that one more anywhere (a second copy of the door) fails here.
struct Allowed {
    const char* file;
    const char* call;
    int count;
    const char* why;
};
const Allowed kAllowed[] = {
    {"platform/PendingFile.cpp", "O_TMPFILE", 1, "the door"},
    {"platform/PendingFile.cpp", "linkat", 3, "the door"},
    {"platform/PendingFile.cpp", "renameat", 1, "the door"},
    {"platform/PendingFile.cpp", "renameat2", 1, "the door"},
    {"updater/InstallSteps.cpp", "::rename", 1, "swaps whole install folders; writes no file"},
    {"updater/InstallSteps.cpp", "renameat2", 1, "swaps whole install folders; writes no file"},
    {"app/process/ProgramFolder.cpp", "fs::rename", 2, "moves the state folder from an earlier place"},
    {"git/reader/RegularOpen.cpp", "O_TMPFILE", 1, "refused by the git reader's sandbox; it makes none"},
};

// The code of a source file without its comments, where a call may be named in words.
QString withoutComments(QString text) {
    text.remove(
        QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    text.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
    return text;
}

} // namespace

TEST(PendingFile, OnlyTheDoorMakesAFileToRenameItLater) {
    const QString root = qEnvironmentVariable("DUNMAR_SOURCE_DIR") + QStringLiteral("/Dunmar");
    ASSERT_TRUE(QFileInfo(root).isDir()) << root.toStdString();
    // A temporary file under a name of its own, then a rename or a link: what makes a pending file.
    const QRegularExpression call(QStringLiteral(
        "QSaveFile|QTemporaryFile|\\bmko?stemps?\\b|\\btmpfile\\b|O_TMPFILE|\\blinkat\\b|\\brenameat2?\\b|"
        "(?<![\\w>.])(?:::|std::|fs::|filesystem::)(?:rename|link)\\b|(?:QFile|QDir)::rename\\b|"
        "\\.rename\\s*\\("));
    QMap<QPair<QString, QString>, int> found;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        const QString code = withoutComments(QString::fromUtf8(readAll(path)));
        for (auto match = call.globalMatch(code); match.hasNext();) {
            QString name = match.next().captured(0);
            name.remove(QRegularExpression(QStringLiteral("\\s*\\($")));
            found[{QDir(root).relativeFilePath(path), name}] += 1;
        }
    }
    ASSERT_GT(files, 500) << "the program's source was not found";
    QMap<QPair<QString, QString>, int> allowed;
    for (const Allowed& a : kAllowed) allowed[{a.file, a.call}] = a.count;
    for (auto f = found.begin(); f != found.end(); ++f)
        EXPECT_EQ(f.value(), allowed.value(f.key()))
            << f.key().first.toStdString() << " uses " << f.key().second.toStdString()
            << ": a pending file is made by platform/PendingFile alone";
    for (auto a = allowed.begin(); a != allowed.end(); ++a)
        EXPECT_TRUE(found.contains(a.key()))
            << a.key().first.toStdString() << " " << a.key().second.toStdString()
            << " is allowed but no longer used: take it off the list";
}
