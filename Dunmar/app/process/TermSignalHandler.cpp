/*
 * Carries the ending signals to the main thread through a pipe. The handler writes a byte to the
 * pipe's non-blocking write end, and a socket notifier on the read end wakes the main loop. Then
 * drain empties the pipe and runs onTerminate once per burst. The pipe is process-wide and made
 * once by installEarly, which the constructor calls again.
 */
#include "app/process/TermSignalHandler.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};

void onEndSignal(int) {
    // Saved and restored because write may change errno under the code the signal interrupted.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    const ssize_t ignored = ::write(gPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

} // namespace

bool TermSignalHandler::installEarly() {
    if (gPipe[0] >= 0) return true;
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool installed = true;
    // Every signal is tried even after one fails, and any failure makes the result false.
    for (const int signal : kSignals) installed = ::sigaction(signal, &action, nullptr) == 0 && installed;
    return installed;
}

bool TermSignalHandler::signalPending() {
    if (gPipe[0] < 0) return false;
    // Looked at, not read: the byte stays for the main loop, which ends the program as always.
    pollfd waiting{gPipe[0], POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN);
}

TermSignalHandler::TermSignalHandler(QObject* parent) : QObject(parent) {
    if (!installEarly()) return;
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TermSignalHandler::drain);
}

TermSignalHandler::~TermSignalHandler() = default;

void TermSignalHandler::drain() {
    char buffer[64];
    bool received = false;
    while (::read(gPipe[0], buffer, sizeof buffer) > 0) received = true;
    if (received && onTerminate) onTerminate();
}
