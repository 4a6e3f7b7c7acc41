/*
 * Starts a program on a pseudo-terminal with forkpty and drives it from one poll loop on the
 * master side. Output is read and searched for the ready text, and only after it appears are the
 * input bytes written, in as many partial writes as the terminal accepts. The loop ends when the
 * child exits, the terminal hangs up or 30 seconds pass; a child still running then is killed and
 * reaped.
 */
#include "TerminalProgram.h"

#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace terminalprogram {

bool run(const Run& run) {
    if (run.argv.isEmpty()) return false;
    std::vector<QByteArray> args;
    // `args` owns the encoded bytes, so the pointers in `argv` stay valid until execvp; the list
    // ends with the null pointer execvp requires.
    for (const QString& arg : run.argv) args.push_back(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int master = -1;
    struct winsize size = {24, 80, 0, 0};
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return false;
    if (pid == 0) {
        setenv("TERM", run.term.constData(), 1);
        // The program's own texts in English, as `ready` names them; text as UTF-8.
        setenv("LC_ALL", "C.UTF-8", 1);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; status 127 makes run return false.
        _exit(127);
    }
    const QByteArray& input = run.input;
    QByteArray screen;
    bool ready = run.ready.isEmpty();
    qsizetype written = 0;
    // Only against a program that hangs: a run ends when the program does.
    QDeadlineTimer deadline(30000);
    int status = 0;
    bool ended = false;
    while (!deadline.hasExpired()) {
        const bool writing = ready && written < input.size();
        pollfd fd{master, short(POLLIN | (writing ? POLLOUT : 0)), 0};
        // A 100 ms timeout lets the exit check below run even while the program prints nothing;
        // EINTR just goes round again.
        if (::poll(&fd, 1, 100) < 0 && errno != EINTR) break;
        if (fd.revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            // Kept only until the program is ready, and only its tail.
            if (n > 0 && !ready) {
                screen.append(buffer, n);
                ready = screen.contains(run.ready);
                // Past 64 KiB only the last 32 KiB is kept, so ready text split across two reads
                // is still found.
                if (screen.size() > (1 << 16)) screen = screen.right(1 << 15);
            }
        }
        if ((fd.revents & POLLOUT) && writing) {
            const ssize_t n = ::write(master, input.constData() + written, size_t(input.size() - written));
            if (n > 0) written += n;
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        // A hang-up usually means the program closed the terminal on exit; the blocking waitpid
        // collects its status.
        if (fd.revents & (POLLHUP | POLLERR)) {
            ended = ::waitpid(pid, &status, 0) == pid;
            break;
        }
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(master);
    // A program killed by a signal, or by the timeout above, counts as failed.
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace terminalprogram
