/*
 * Opens a pidfd for the process and has a socket notifier call ended() when it reads as ready;
 * without a descriptor, ended() is queued on the event loop instead. Either way the callback runs
 * and the watch deletes itself later.
 */
#include "webpicker/ProcessEndWatch.h"

#include <QSocketNotifier>
#include <QTimer>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

ProcessEndWatch::ProcessEndWatch(qint64 pid, std::function<void()> onEnded, QObject* parent)
    : QObject(parent), onEnded_(std::move(onEnded)) {
#ifdef SYS_pidfd_open
    fd_ = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#endif
    if (fd_ < 0) {
        QTimer::singleShot(0, this, &ProcessEndWatch::ended);
        return;
    }
    // The descriptor reads as ready once the process has ended.
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ProcessEndWatch::ended);
}

ProcessEndWatch::~ProcessEndWatch() {
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

void ProcessEndWatch::ended() {
    if (notifier_) notifier_->setEnabled(false);
    // std::exchange empties onEnded_ before the call, so a second activation finds nothing to run.
    if (std::function<void()> call = std::exchange(onEnded_, nullptr)) call();
    deleteLater();
}
