#include "platform/AtomicFile.h"

#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {

namespace {
bool fail(QSaveFile& file, QString* error) {
    if (error) *error = file.errorString();
    // Without a commit the temporary file is removed and the old file stays.
    file.cancelWriting();
    return false;
}

// The replacement takes the old file's owner, group and exact mode. QSaveFile copies the
// permissions as Qt sees them for the current user, which for root includes write access: a
// read-only file (0444) came back writable (0644), and every file root saved became root's.
void takeOwnerAndMode(int handle, const struct stat& old) {
    if (handle < 0) return;
    // Only root may give a file away; anyone may keep a group they are in. Failing that, the new
    // file is the writer's, as any new file is.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        const int ignored = ::fchown(handle, old.st_uid, old.st_gid);
        (void)ignored;
    }
    // After the owner: a change of owner clears the set-user and set-group bits.
    ::fchmod(handle, old.st_mode & 07777);
}
} // namespace

bool write(const QString& path, QByteArrayView bytes, QString* error, QFileDevice::Permissions permissions) {
    struct stat old {};
    const bool found = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    // A FIFO, a device or a folder at the path is the user's doing: it is left as it is, never
    // replaced by a file.
    if (found && !S_ISREG(old.st_mode)) {
        if (error) *error = QStringLiteral("not a regular file");
        return false;
    }
    QSaveFile file(path);
    const bool existed = !permissions && found;
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // Set on the temporary file, before a byte is in it.
    if (permissions && !file.setPermissions(permissions)) return fail(file, error);
    if (existed) takeOwnerAndMode(file.handle(), old);
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) return fail(file, error);
    // The buffered tail is written here, where a failure is still seen; commit() would ignore it.
    if (!file.flush() || file.error() != QFileDevice::NoError) return fail(file, error);
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace atomicfile
