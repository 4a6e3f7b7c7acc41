#include "updater/RunCheck.h"

#include "DunmarVersion.h"
#include "platform/OwnFile.h"
#include "platform/ProgramModule.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// An answer is one short line; what a copy says past this is not read.
constexpr qsizetype kMaxOutputBytes = 4096;
constexpr qsizetype kMaxReasonChars = 200;
// The keeper's own time beyond the copy's: ending what the copy started.
constexpr std::chrono::milliseconds kKeeperGrace{10000};

// What the session is reached by: a copy that knows no check mode and starts as a program would
// must find no desktop to show itself on and no bus to speak on.
constexpr const char* kSessionVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                             "DBUS_SESSION_BUS_ADDRESS"};

// This process's environment (the loader reads its variables there, as it will when the new
// version starts for real) without the session's, and with every symbol bound at load: a library
// that lacks a symbol the program needs is found now, not when the program first calls it.
std::vector<QByteArray> checkEnvironment() {
    std::vector<QByteArray> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray variable(*entry);
        const QByteArray name = variable.left(variable.indexOf('='));
        bool dropped = name == "LD_BIND_NOW";
        for (const char* session : kSessionVariables) dropped = dropped || name == session;
        if (!dropped) variables.push_back(variable);
    }
    variables.push_back("LD_BIND_NOW=1");
    return variables;
}

// Reads what is there now into `into`, up to its bound; false once the other end has closed.
bool readSome(int fd, QByteArray* into) {
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            const qsizetype room = kMaxOutputBytes - into->size();
            if (room > 0) into->append(buffer, std::min<qsizetype>(n, room));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// The first line a copy said that has words in it, as one line of printable text of bounded length;
// the executable's own path in front of a loader's message is left out.
QString firstLine(const QByteArray& said, const QString& executable) {
    for (const QByteArray& raw : said.split('\n')) {
        QString line = QString::fromUtf8(raw).trimmed();
        const QString own = executable + QStringLiteral(": ");
        if (line.startsWith(own)) line = line.mid(own.size());
        for (QChar& c : line)
            if (!c.isPrint()) c = u' ';
        line = line.simplified();
        if (line.isEmpty()) continue;
        if (line.size() > kMaxReasonChars) line = line.left(kMaxReasonChars - 1) + QChar(0x2026);
        return line;
    }
    return {};
}

struct Pipe {
    int read = -1;
    int write = -1;
    bool open(int flags) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | flags) != 0) return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
    void closeRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
};

// Only async-signal-safe calls from here to the exec: the process that forked runs other threads.
[[noreturn]] void runCopy(pid_t keeper, const char* folder, const char* executable, char* const* argv,
                          char* const* envp, int nullFd, int outFd, int errFd, int execErrorFd) {
    ::setpgid(0, 0);
    // Ended with its keeper: a check cut short by a kill leaves nothing running.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != keeper) ::_exit(127);
    // A signal this process ignores or blocks would stay so across the exec: a crash must crash.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);
    if (::dup2(nullFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 || ::dup2(execErrorFd, 3) < 0)
        ::_exit(127);
    // The exec's own failure is said on descriptor 3, which closes at the exec; nothing else of
    // this process's reaches the copy.
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    if (::close_range(4, ~0U, 0) != 0)
        for (int fd = 4; fd < 65536; ++fd) ::close(fd);
    if (::chdir(folder) != 0) ::_exit(127);
    ::execve(executable, argv, envp);
    const int why = errno;
    (void)!::write(3, &why, sizeof why);
    ::_exit(127);
}

// What the keeper says of the copy once everything it started has ended.
struct KeeperWord {
    int timedOut = 0;
    int status = 0;
    int forkError = 0;
};

long long nowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void pauseMs(long ms) {
    timespec pause{0, ms * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// "/proc/self/task/<pid>/children": the processes this one (single-threaded) is the parent of,
// among them those whose own parent ended, since the keeper takes them in.
void childrenListPath(char (&path)[64]) {
    static constexpr char kPrefix[] = "/proc/self/task/";
    static constexpr char kSuffix[] = "/children";
    size_t at = sizeof kPrefix - 1;
    std::memcpy(path, kPrefix, at);
    char digits[16];
    size_t count = 0;
    unsigned long value = (unsigned long)::getpid();
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (count) path[at++] = digits[--count];
    std::memcpy(path + at, kSuffix, sizeof kSuffix);
}

// Ends every process below the keeper: a process the copy started, in a session of its own or
// left behind by a parent that ended, comes to the keeper once its parent is gone, and is ended
// here. Bounded: where the system does not list them, what does not end soon is left.
void endEverythingBelow() {
    char path[64];
    childrenListPath(path);
    const long long giveUpAt = nowMs() + 5000;
    for (;;) {
        const int list = ::open(path, O_RDONLY | O_CLOEXEC);
        if (list >= 0) {
            char text[4096];
            ssize_t length = 0;
            for (ssize_t n; length < ssize_t(sizeof text) &&
                            (n = ::read(list, text + length, sizeof text - size_t(length))) != 0;) {
                if (n < 0) {
                    if (errno == EINTR) continue;
                    break;
                }
                length += n;
            }
            ::close(list);
            long pid = 0;
            for (ssize_t i = 0; i <= length; ++i) {
                if (i < length && text[i] >= '0' && text[i] <= '9') {
                    pid = pid * 10 + (text[i] - '0');
                    continue;
                }
                // Not reaped yet, so the number is still that child's.
                if (pid > 0) ::kill(pid_t(pid), SIGKILL);
                pid = 0;
            }
        }
        int status = 0;
        pid_t reaped = 0;
        while ((reaped = ::waitpid(-1, &status, WNOHANG)) > 0) {
        }
        if (reaped < 0 && errno == ECHILD) return;
        if (nowMs() > giveUpAt) return;
        pauseMs(5);
    }
}

// The process between this one and the copy: it takes in whatever the copy starts (it is their
// reaper once their parent is gone, whatever session or group they moved to), gives the copy its
// time, and ends it and everything below before it says how the copy ended on `wordFd`.
[[noreturn]] void runKeeper(pid_t parent, const char* folder, const char* executable, char* const* argv,
                            char* const* envp, int nullFd, int outFd, int errFd, int execErrorFd, int wordFd,
                            int timeoutMs) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The keeper waits on its children itself; an inherited disposition must not reap them first.
    ::signal(SIGCHLD, SIG_DFL);
    KeeperWord word;
    const pid_t keeper = ::getpid();
    const pid_t copy = ::fork();
    if (copy == 0) runCopy(keeper, folder, executable, argv, envp, nullFd, outFd, errFd, execErrorFd);
    ::close(outFd);
    ::close(errFd);
    ::close(execErrorFd);
    if (copy < 0) {
        word.forkError = errno;
    } else {
        const long long deadline = nowMs() + timeoutMs;
        for (;;) {
            const pid_t ended = ::waitpid(copy, &word.status, WNOHANG);
            if (ended == copy) break;
            if (ended < 0 && errno != EINTR) break;
            if (nowMs() >= deadline) {
                word.timedOut = 1;
                ::kill(copy, SIGKILL);
                while (::waitpid(copy, &word.status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            pauseMs(10);
        }
        // Whatever it started ends with it, in its group or not.
        ::kill(-copy, SIGKILL);
        endEverythingBelow();
    }
    (void)!::write(wordFd, &word, sizeof word);
    ::_exit(0);
}

} // namespace

bool isRunCheck(int argc, char** argv) {
    return argc == 2 && std::strcmp(argv[1], kCheckRunsFlag) == 0;
}

QByteArray runCheckAnswer(const QString& version) {
    return "Dunmar " + version.toUtf8() + " runs\n";
}

int answerRunCheck() {
    // A program built without modules (their code linked in) has none to open.
    if (!builtModuleDigests().empty()) {
        for (const OwnFileRole& file : kOwnFiles) {
            // Each fault is said on the standard error by the door itself.
            const bool whole = file.entryName
                                   ? openProgramModule(file.fileName, file.entryName).entry != nullptr
                                   : sealProgramFile(file.fileName).file.has_value();
            if (!whole) return 1;
        }
    }
    const QByteArray answer = runCheckAnswer(QString::fromLatin1(kAppVersion));
    std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<QString> whyItDoesNotRun(const QString& executable, const QString& version, int timeoutMs) {
    const QByteArray path = QFile::encodeName(executable);
    const QByteArray folder = QFile::encodeName(QFileInfo(executable).absolutePath());
    QByteArray flag(kCheckRunsFlag);
    char* const argv[] = {const_cast<char*>(path.constData()), flag.data(), nullptr};
    std::vector<QByteArray> variables = checkEnvironment();
    std::vector<char*> envp;
    for (QByteArray& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    Pipe out;
    Pipe err;
    Pipe execError;
    Pipe keeperWord;
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const auto cannotCheck = [&nullFd](const char* what, int why) {
        if (nullFd >= 0) ::close(nullFd);
        return QStringLiteral("could not be checked (%1: %2)")
            .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(why)));
    };
    if (nullFd < 0 || !out.open(O_NONBLOCK) || !err.open(O_NONBLOCK) || !execError.open(0) ||
        !keeperWord.open(0))
        return cannotCheck("pipe", errno);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return cannotCheck("fork", errno);
    if (pid == 0)
        runKeeper(parent, folder.constData(), path.constData(), argv, envp.data(), nullFd, out.write,
                  err.write, execError.write, keeperWord.write, timeoutMs);
    ::close(nullFd);
    out.closeWrite();
    err.closeWrite();
    execError.closeWrite();
    keeperWord.closeWrite();

    QByteArray said;
    QByteArray complained;
    bool outOpen = true;
    bool errOpen = true;
    // The keeper ends the copy at its time and then everything it started; this is only the bound
    // on the keeper itself.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs) + kKeeperGrace;
    bool keeperHung = false;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG) == 0 && info.si_pid == pid) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            // The copy goes with it.
            keeperHung = true;
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        pollfd fds[2] = {{outOpen ? out.read : -1, POLLIN, 0}, {errOpen ? err.read : -1, POLLIN, 0}};
        // Woken by its words or its end; its end closes nothing when something it started holds
        // the pipes, so the end is looked for at least this often.
        ::poll(fds, 2, int(std::min<qint64>(left.count(), 50)));
        if (outOpen) outOpen = readSome(out.read, &said);
        if (errOpen) errOpen = readSome(err.read, &complained);
    }
    readSome(out.read, &said);
    readSome(err.read, &complained);
    KeeperWord word;
    const bool keeperSaid =
        !keeperHung && ::read(keeperWord.read, &word, sizeof word) == ssize_t(sizeof word);
    if (keeperSaid && word.forkError) return cannotCheck("fork", word.forkError);
    const bool timedOut = !keeperSaid || word.timedOut;
    const int status = word.status;
    int execErrno = 0;
    const bool execFailed =
        keeperSaid && ::read(execError.read, &execErrno, sizeof execErrno) == ssize_t(sizeof execErrno);

    if (timedOut) return QStringLiteral("did not answer within %1 s").arg((timeoutMs + 999) / 1000);
    if (execFailed)
        return QStringLiteral("cannot be started (%1)").arg(QString::fromLocal8Bit(std::strerror(execErrno)));
    if (WIFSIGNALED(status))
        return QStringLiteral("crashed at its start (%1)")
            .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    const QString complaint = firstLine(complained, executable);
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (exitStatus == 0) {
        if (said == runCheckAnswer(version)) return std::nullopt;
        const QString answer = firstLine(said, executable);
        if (answer.isEmpty()) return QStringLiteral("gave no answer");
        return QStringLiteral("answered \u201c%1\u201d").arg(answer);
    }
    // The dynamic loader says why it refused the program, and ends it with status 127.
    if (exitStatus == 127 && !complaint.isEmpty())
        return QStringLiteral("the system cannot load it: %1").arg(complaint);
    if (!complaint.isEmpty())
        return QStringLiteral("ended with status %1: %2").arg(exitStatus).arg(complaint);
    return QStringLiteral("ended with status %1").arg(exitStatus);
}
