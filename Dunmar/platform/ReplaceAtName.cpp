#include "platform/ReplaceAtName.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {
namespace {

std::function<void(const QString&)>& beforeRename() {
    static std::function<void(const QString&)> seam;
    return seam;
}

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A new file beside `folder`'s entries that no one else made: created exclusively, with the mode a
// new file gets (0666 less the umask), so a file that replaces a link is as private as any other.
int createBeside(const QString& folder, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QFile::encodeName(folder + QStringLiteral("/.dunmar-save-") +
                                 QString::number(QRandomGenerator::global()->generate64(), 36));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

void setBeforeRenameSeam(std::function<void(const QString& path)> seam) {
    beforeRename() = std::move(seam);
}

bool replaceAtName(const QString& path, QByteArrayView bytes, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool found = ::lstat(target.constData(), &old) == 0;
    // A folder, FIFO or device at the name is the user's doing: left as it is.
    if (found && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
        return fail(QStringLiteral("not a regular file"));
    QByteArray temporary;
    const int fd = createBeside(QFileInfo(path).absolutePath(), temporary);
    if (fd < 0) return fail(reason(errno));
    const auto abandon = [&](int why) {
        ::close(fd);
        ::unlink(temporary.constData());
        return fail(reason(why));
    };
    if (found && S_ISREG(old.st_mode)) {
        // Only root may give a file away; anyone may keep a group they are in.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
            (void)ignored;
        }
        // After the owner: a change of owner clears the set-user and set-group bits.
        if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon(errno);
    }
    if (!writeAll(fd, bytes)) return abandon(errno ? errno : EIO);
    // On the disk before the name leads to it: a crash leaves the old file or the new one whole.
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        const int why = errno;
        ::unlink(temporary.constData());
        return fail(reason(why));
    }
    if (beforeRename()) beforeRename()(path);
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int why = errno;
        ::unlink(temporary.constData());
        return fail(reason(why));
    }
    return true;
}

} // namespace atomicfile
