#include "platform/ReplaceAtName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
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

// The folder `folder` (absolute), reached without following a symbolic link anywhere on the way:
// a descriptor to address its entries by, or -1 (errno set) when a part of the way is a link now,
// or is missing.
int openFolderWithoutLinks(const QString& folder) {
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QString& part : QDir::cleanPath(folder).split(u'/', Qt::SkipEmptyParts)) {
        if (fd < 0) return -1;
        const int next =
            ::openat(fd, QFile::encodeName(part).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(fd);
        errno = error;
        fd = next;
    }
    return fd;
}

// A new file in the folder `dir` that no one else made: created exclusively, with the mode a new
// file gets (0666 less the umask), so a file that replaces a link is as private as any other.
int createBeside(int dir, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".dunmar-save-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd =
            ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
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
    const QFileInfo info(path);
    const int dir = openFolderWithoutLinks(info.absolutePath());
    if (dir < 0) {
        // A folder on the way that became a link leads somewhere else now: nothing is written there.
        if (errno == ENOTDIR || errno == ELOOP)
            return fail(QStringLiteral("a folder on the way is a link now"));
        return fail(reason(errno));
    }
    const auto closeDir = qScopeGuard([dir] { ::close(dir); });
    const QByteArray target = QFile::encodeName(info.fileName());
    struct stat old {};
    const bool found = ::fstatat(dir, target.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // A folder, FIFO or device at the name is the user's doing: left as it is.
    if (found && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
        return fail(QStringLiteral("not a regular file"));
    QByteArray temporary;
    const int fd = createBeside(dir, temporary);
    if (fd < 0) return fail(reason(errno));
    const auto abandon = [&](int why) {
        ::close(fd);
        ::unlinkat(dir, temporary.constData(), 0);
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
    errno = 0;
    if (!writeAll(fd, bytes)) return abandon(errno ? errno : EIO);
    // On the disk before the name leads to it: a crash leaves the old file or the new one whole.
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        const int why = errno;
        ::unlinkat(dir, temporary.constData(), 0);
        return fail(reason(why));
    }
    if (beforeRename()) beforeRename()(path);
    if (::renameat(dir, temporary.constData(), dir, target.constData()) != 0) {
        const int why = errno;
        ::unlinkat(dir, temporary.constData(), 0);
        return fail(reason(why));
    }
    return true;
}

} // namespace atomicfile
