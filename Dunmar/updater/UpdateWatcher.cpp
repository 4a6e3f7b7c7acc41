#include "updater/UpdateWatcher.h"

#include "updater/HandOverRecord.h"
#include "updater/HandOverVerdict.h"
#include "updater/InstallLock.h"
#include "updater/InstallManifest.h"
#include "updater/InstallSteps.h"
#include "updater/Installer.h"
#include "updater/ProcessIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollEvery = std::chrono::milliseconds(100);
// A new copy told to end gets this long to save its tabs before it is killed.
constexpr auto kTermPatience = std::chrono::seconds(5);
constexpr int kMaxReasonChars = 300;

QString describeEnd(int status) {
    if (WIFEXITED(status)) {
        // 127 is what the started child reports when the executable itself could not run.
        if (WEXITSTATUS(status) == 127) return QStringLiteral("could not be started");
        return QStringLiteral("exited (status %1)").arg(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status))
        return QStringLiteral("crashed (%1)").arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    return QStringLiteral("ended");
}

void endChild(pid_t pid) {
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + kTermPatience;
    int status = 0;
    while (Clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(kPollEvery);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

// The processes whose parent is this one: the new copy's descendants come here when their own
// parent ends (this process is their subreaper).
std::vector<pid_t> ownChildren() {
    std::vector<pid_t> children;
    const pid_t self = ::getpid();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the fields are
        // counted from the last ')'.
        const QByteArray line = stat.read(4096);
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == self) children.push_back(pid);
    }
    return children;
}

// Ends what the given-up copy left running: its shells, the programs in them, whatever it started
// and let go. Told to end first (shells hear SIGHUP, as when their terminal goes), then killed.
void endDescendants() {
    const auto deadline = Clock::now() + kTermPatience;
    std::set<pid_t> told;
    for (;;) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        const std::vector<pid_t> children = ownChildren();
        if (children.empty()) return;
        const bool late = Clock::now() >= deadline;
        for (const pid_t child : children) {
            if (late) {
                ::kill(child, SIGKILL);
            } else if (told.insert(child).second) {
                ::kill(child, SIGHUP);
                ::kill(child, SIGTERM);
            }
        }
        if (late) {
            // Their own children come down to this process in turn: the next round ends those.
            for (const pid_t child : children) ::waitpid(child, nullptr, 0);
            continue;
        }
        std::this_thread::sleep_for(kPollEvery);
    }
}

pid_t startNewCopy(const UpdateWatch& watch, const QString& verdictPath) {
    const QByteArray exe = QFile::encodeName(watch.newExecutable);
    const QByteArray backup = QFile::encodeName(watch.backupPath);
    const QByteArray root = QFile::encodeName(watch.installRoot);
    const QByteArray verdict = QFile::encodeName(verdictPath);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(root.constData()) != 0) _exit(127);
    ::execl(exe.constData(), exe.constData(), "--post-update", backup.constData(), kReportToFlag,
            verdict.constData(), static_cast<char*>(nullptr));
    _exit(127);
}

// Waits for the new copy's verdict or its end; why it failed, none when it came up. The new copy
// says it came up in its verdict file once its window has been up a while, and also when the user
// or the session ends it early (their Quit is no failure of the update). Whoever makes the verdict
// first decides: once the new copy has ended or its time is up, this watcher makes it against the
// new copy, unless the new copy's word came first.
std::optional<QString> watchNewCopy(const UpdateWatch& watch, const QString& verdictPath) {
    const pid_t pid = startNewCopy(watch, verdictPath);
    if (pid < 0) {
        if (claimGivenUp(verdictPath) == VerdictClaim::cameUp) return std::nullopt;
        return QStringLiteral("could not be started");
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(watch.healthTimeoutMs);
    for (;;) {
        // Only the new copy's word ends the watch early; a verdict against it is made here.
        if (readVerdict(verdictPath) == Verdict::cameUp) return std::nullopt;
        // What the new copy starts and lets go comes here once it is let go: reaped as it ends, so
        // that it does not linger as a zombie.
        std::optional<int> ended;
        int status = 0;
        for (pid_t done = 0; (done = ::waitpid(-1, &status, WNOHANG)) > 0;)
            if (done == pid) ended = status;
        if (ended) {
            // It may have said it came up just before it ended: then the end is not the update's doing.
            if (claimGivenUp(verdictPath) == VerdictClaim::cameUp) return std::nullopt;
            endDescendants();
            return describeEnd(*ended);
        }
        if (Clock::now() >= deadline) {
            // The verdict is made before the new copy is told to end: told to end, it would count
            // that as the user's Quit and say that it came up. When no verdict can be written, it
            // is not told but killed, so that it cannot say anything.
            const VerdictClaim claim = claimGivenUp(verdictPath);
            if (claim == VerdictClaim::cameUp) return std::nullopt;
            if (claim == VerdictClaim::failed) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            } else {
                endChild(pid);
            }
            endDescendants();
            return QStringLiteral("did not come up within %1 s").arg(watch.healthTimeoutMs / 1000);
        }
        std::this_thread::sleep_for(kPollEvery);
    }
}

// The new copy came up: its way back goes, then the record, then the verdict (a record left
// without its verdict would undo the update at the next start).
void finishHandOver(const UpdateWatch& watch, const std::optional<HandOverOfBackup>& handOver) {
    const InstallLock lock(watch.installRoot, kInstallLockPatienceMs);
    const QFileInfo backup(watch.backupPath);
    if (handOver && backup.isDir() && !backup.isSymLink())
        installsteps::discard(backup.absoluteFilePath(), InstallSiblings(watch.installRoot));
    if (!handOver) return;
    removeHandOverRecord(watch.installRoot, handOver->id);
    installsteps::removeFile(handOver->verdictPath);
}

} // namespace

QStringList watcherArguments(const UpdateWatch& watch) {
    return {QString::fromLatin1(kWatchUpdateFlag),
            watch.installRoot,
            watch.newExecutable,
            watch.backupPath,
            watch.oldExecutableName,
            QString::fromLatin1(kHealthTimeoutFlag),
            QString::number(watch.healthTimeoutMs)};
}

std::optional<UpdateWatch> updateWatchArgument(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[1], kWatchUpdateFlag) != 0) return std::nullopt;
    UpdateWatch watch;
    watch.installRoot = QFile::decodeName(argv[2]);
    watch.newExecutable = QFile::decodeName(argv[3]);
    watch.backupPath = QFile::decodeName(argv[4]);
    watch.oldExecutableName = QFile::decodeName(argv[5]);
    if (argc >= 8 && std::strcmp(argv[6], kHealthTimeoutFlag) == 0) {
        bool ok = false;
        const int ms = QString::fromLatin1(argv[7]).toInt(&ok);
        if (ok && ms > 0) watch.healthTimeoutMs = ms;
    }
    return watch;
}

int runUpdateWatcher(const UpdateWatch& watch) {
    // The old copy is about to quit: the watcher must not end with its session. What the new copy
    // starts stays within reach: should the new copy be given up, it all ends with it.
    ::setsid();
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // This process sees the hand-over through from now on: the record names it, so that a start
    // meanwhile leaves the backup alone, and one after this process is gone finishes the update.
    const std::optional<HandOverOfBackup> handOver = handOverOfBackup(watch.installRoot, watch.backupPath);
    const QString verdictPath =
        handOver ? handOver->verdictPath : handOverVerdictPath(watch.installRoot, QStringLiteral("unnamed"));
    if (handOver)
        if (const std::optional<ProcessIdentity> self = processIdentity(::getpid()))
            handOverTo(watch.installRoot, handOver->id, *self);
    const std::optional<QString> failure = watchNewCopy(watch, verdictPath);
    if (!failure) {
        finishHandOver(watch, handOver);
        return 0;
    }

    const std::optional<InstallManifest> manifest = readInstallManifest(watch.installRoot);
    const QString version =
        manifest && !manifest->version.isEmpty() ? QStringLiteral(" to ") + manifest->version : QString();
    const std::optional<QString> problem =
        rollBackUpdate(InstalledUpdate{watch.installRoot, watch.newExecutable, watch.backupPath});
    if (problem) {
        std::fprintf(stderr, "Dunmar: the update%s failed (the new version %s), and %s\n",
                     version.toLocal8Bit().constData(), failure->toLocal8Bit().constData(),
                     problem->toLocal8Bit().constData());
        return 1;
    }
    const QString reason = QStringLiteral("Update%1 undone: the new version %2").arg(version, *failure);
    const QByteArray exe = QFile::encodeName(watch.installRoot + u'/' + watch.oldExecutableName);
    const QByteArray text = reason.toUtf8();
    const QByteArray undone = (manifest ? manifest->version : QString()).toUtf8();
    if (::chdir(QFile::encodeName(watch.installRoot).constData()) != 0) return 1;
    // The old copy is an ordinary program again, not the subreaper of what it starts.
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (undone.isEmpty())
        ::execl(exe.constData(), exe.constData(), kUpdateFailedFlag, text.constData(),
                static_cast<char*>(nullptr));
    else
        ::execl(exe.constData(), exe.constData(), kUpdateFailedFlag, text.constData(), kUndoneVersionFlag,
                undone.constData(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "Dunmar: %s, but it could not be started again: %s\n", text.constData(),
                 std::strerror(errno));
    return 1;
}

std::optional<QString> updateUndoneVersionArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], kUndoneVersionFlag) != 0) continue;
        // A version is digits, dots and a few letters; anything else is not one.
        const QString version = QString::fromUtf8(argv[i + 1]).left(64);
        for (const QChar c : version)
            if (!c.isLetterOrNumber() || c.unicode() > 0x7f) {
                if (c != u'.' && c != u'-' && c != u'+') return std::nullopt;
            }
        return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
    }
    return std::nullopt;
}

std::optional<QString> updateFailedArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], kUpdateFailedFlag) != 0) continue;
        QString reason = QString::fromUtf8(argv[i + 1]).left(kMaxReasonChars);
        for (QChar& c : reason)
            if (!c.isPrint()) c = u' ';
        return reason.simplified();
    }
    return std::nullopt;
}

std::optional<QString> handOverReportArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], kReportToFlag) == 0) return QFile::decodeName(argv[i + 1]);
    return std::nullopt;
}
