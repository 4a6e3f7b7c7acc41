#include "git/ReaderProcess.h"

#include "git/ChildProcess.h"
#include "platform/OwnFile.h"

#include <QElapsedTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// After fork, in the child: only calls that are safe between fork and exec in a program with
// threads. The reader's end of the socket becomes its standard input and output, every other
// descriptor but standard error is closed at the exec, and the sealed copy is executed by its
// descriptor: the name on disk plays no part.
[[noreturn]] void execReader(int program, int socket, char* const* argv, char* const* envp) {
    ::setsid();
    // Above the standard three first, so that neither lands on the other's number.
    const int copy = ::fcntl(program, F_DUPFD_CLOEXEC, 3);
    const int end = ::fcntl(socket, F_DUPFD_CLOEXEC, 3);
    if (copy < 0 || end < 0 || ::dup2(end, 0) < 0 || ::dup2(end, 1) < 0) ::_exit(126);
    if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
        // A kernel without the close-on-exec form: closed now, all but the copy to be executed.
        if (copy > 3) ::syscall(SYS_close_range, 3u, static_cast<unsigned>(copy - 1), 0u);
        ::syscall(SYS_close_range, static_cast<unsigned>(copy + 1), ~0u, 0u);
    }
    ::syscall(SYS_execveat, copy, "", argv, envp, AT_EMPTY_PATH);
    ::_exit(127);
}

bool writeAll(int fd, const char* bytes, qsizetype size, const QElapsedTimer& clock, int limitMs) {
    while (size > 0) {
        // A reader that died leaves the socket without a reader: the send fails instead of ending
        // the program with SIGPIPE.
        const ssize_t put = ::send(fd, bytes, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (put > 0) {
            bytes += put;
            size -= put;
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN) return false;
        pollfd p{fd, POLLOUT, 0};
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    }
    return true;
}

} // namespace

QByteArray readerRequest(const QByteArray& command, const QByteArray& folder, const QByteArray& path) {
    QByteArray request;
    for (const QByteArray* field : {&command, &folder, &path})
        request += QByteArray::number(field->size()) + ':' + *field;
    return request;
}

std::unique_ptr<ReaderProcess> ReaderProcess::start(const SealedFile& program, const QList<QByteArray>& args,
                                                    const QList<QByteArray>& env, QString& error) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    // Made before the fork: the child may not allocate.
    QList<QByteArray> argStore{QByteArrayLiteral("dunmar-gitread")};
    argStore += args;
    std::vector<char*> argv, envp;
    for (QByteArray& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    QList<QByteArray> envStore = env;
    for (QByteArray& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) execReader(program.fd(), ends[1], argv.data(), envp.data());
    const int forkError = errno;
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        error = QString::fromLocal8Bit(std::strerror(forkError));
        return nullptr;
    }
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    return std::unique_ptr<ReaderProcess>(new ReaderProcess(pid, ends[0]));
}

ReaderProcess::~ReaderProcess() {
    end();
}

void ReaderProcess::end() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

ReaderProcess::Exchange ReaderProcess::ask(const QByteArray& request, int timeLimitMs) {
    Exchange exchange;
    if (!running()) return exchange;
    QElapsedTimer clock;
    clock.start();
    const int limitMs = std::max(timeLimitMs, 0);
    if (!writeAll(socket_, request.constData(), request.size(), clock, limitMs)) {
        exchange.outcome = clock.elapsed() >= limitMs ? Outcome::timedOut : Outcome::ended;
        end();
        return exchange;
    }
    // The answer: its length in decimal, a colon, and that many bytes.
    QByteArray received;
    qint64 length = -1;
    qsizetype bodyStart = 0;
    char buffer[64 * 1024];
    for (;;) {
        if (length < 0) {
            const qsizetype colon = received.indexOf(':');
            if (colon > 10 || (colon < 0 && received.size() > 10)) break; // not the reader's answer
            if (colon >= 0) {
                bool ok = false;
                length = received.left(colon).toLongLong(&ok);
                if (!ok || length < 0) break;
                if (length > kChildOutputLimit) {
                    exchange.outcome = Outcome::tooLong;
                    break;
                }
                bodyStart = colon + 1;
                received.reserve(bodyStart + length);
            }
        }
        if (length >= 0 && received.size() - bodyStart >= length) {
            if (received.size() - bodyStart > length) break; // more than one answer: not ours
            exchange.outcome = Outcome::answered;
            exchange.answer = received.mid(bodyStart);
            return exchange;
        }
        const ssize_t got = ::read(socket_, buffer, sizeof buffer);
        if (got > 0) {
            received.append(buffer, got);
            continue;
        }
        if (got == 0) break;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) break;
        pollfd p{socket_, POLLIN, 0};
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            exchange.outcome = Outcome::timedOut;
            break;
        }
        ::poll(&p, 1, static_cast<int>(left));
    }
    end();
    return exchange;
}
