#include "platform/ReplaceAtName.h"

#include "platform/PendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

} // namespace

void setBeforeRenameSeam(std::function<void(const QString& path)> seam) {
    beforeRename() = std::move(seam);
}

bool replaceAtName(const QString& path, QByteArrayView bytes, QString* error) {
    return replaceAtName(path, bytes, {}, error) == Outcome::written;
}

Outcome replaceAtName(const QString& path, QByteArrayView bytes, const std::function<bool()>& stillAsSeen,
                      QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return Outcome::failed;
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
    // Made with the mode a new file gets (0666 less the umask), so that a file that replaces a
    // link is as private as any other.
    pendingfile::PendingFile pending(dir, 0666);
    if (!pending.ok()) return fail(reason(pending.error()));
    if (found && S_ISREG(old.st_mode)) {
        // Only root may give a file away; anyone may keep a group they are in.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            const int ignored = ::fchown(pending.fd(), old.st_uid, old.st_gid);
            (void)ignored;
        }
        // After the owner: a change of owner clears the set-user and set-group bits.
        if (!pending.setMode(old.st_mode & 07777)) return fail(reason(pending.error()));
    }
    // On the disk before the name leads to it: a crash leaves the old file or the new one whole.
    if (!pending.write(bytes.data(), size_t(bytes.size()))) return fail(reason(pending.error()));
    if (beforeRename()) beforeRename()(path);
    // Writing a large file takes long enough for another program to save it meanwhile: its version
    // is never replaced unseen.
    if (stillAsSeen && !stillAsSeen()) return Outcome::changed;
    if (!pending.place(target.constData(), pendingfile::PendingFile::Over::replace))
        return fail(reason(pending.error()));
    return Outcome::written;
}

} // namespace atomicfile
