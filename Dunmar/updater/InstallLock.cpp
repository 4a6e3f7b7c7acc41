/*
 * Takes an exclusive flock on the install's parent folder, retrying every 20 ms until the patience
 * ends; the open descriptor holds the lock until the destructor closes it.
 */
#include "updater/InstallLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

InstallLock::InstallLock(const QString& installRoot, int patienceMs) {
    const QString parent = QFileInfo(QDir::cleanPath(installRoot)).absolutePath();
    fd_ = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        // Other errors, as on a file system without locks, leave busy_ false, so the caller goes
        // on unlocked.
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            busy_ = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd_);
    fd_ = -1;
}

InstallLock::~InstallLock() {
    if (fd_ >= 0) ::close(fd_);
}
