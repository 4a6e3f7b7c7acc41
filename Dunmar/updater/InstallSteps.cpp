/*
 * Carries out the filesystem changes made beside an install, each as one system call, and first
 * reports every step to a test seam that may be replaced at any time under a mutex. Removal walks
 * a tree deepest first without following links. A write goes to a pending file that is then
 * renamed over the target. Any step that changes names in a folder then syncs that folder.
 */
#include "updater/InstallSteps.h"

#include "platform/PendingFile.h"
#include "updater/Installer.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <mutex>
#include <unistd.h>

namespace installsteps {

namespace {

std::mutex seamMutex;
std::function<void(const char*, const QString&)> seam;

// The seam is copied under the lock and called outside it, so a seam that calls setSeam does not
// deadlock on the non-recursive mutex.
void announce(const char* step, const QString& path) {
    std::function<void(const char*, const QString&)> call;
    {
        const std::lock_guard lock(seamMutex);
        call = seam;
    }
    if (call) call(step, path);
}

// Reads errno, so callers must keep the failing call's errno untouched until here; returns false
// so it can be returned directly.
bool failWith(QString* error) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// With FTW_DEPTH a folder arrives as FTW_DP after its contents, so rmdir; anything else is
// unlinked. Returning 0 keeps the walk going.
int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
    announce("remove", QFile::decodeName(path));
    const int result = type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    // Whatever cannot go stays; the walk goes on with the rest.
    (void)result;
    return 0;
}

} // namespace

void setSeam(std::function<void(const char* step, const QString& path)> call) {
    const std::lock_guard lock(seamMutex);
    seam = std::move(call);
}

void step(const char* name, const QString& path) {
    announce(name, path);
}

bool rename(const QString& from, const QString& to, QString* error) {
    announce("rename", from);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    return failWith(error);
}

Exchange exchange(const QString& a, const QString& b, QString* error) {
    announce("exchange", a);
    if (::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                    RENAME_EXCHANGE) == 0)
        return Exchange::done;
    // errno is saved before the message is built. EINVAL, ENOSYS or EOPNOTSUPP mean the swap
    // itself is unavailable, so the caller falls back to two renames.
    const int why = errno;
    failWith(error);
    return why == EINVAL || why == ENOSYS || why == EOPNOTSUPP ? Exchange::unsupported : Exchange::failed;
}

bool removeTree(const QString& path) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // A path that is already missing counts as removed.
    if (::lstat(name.constData(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) {
        announce("remove", path);
        return ::unlink(name.constData()) == 0;
    }
    // Deepest first, links not followed, other file systems not entered.
    ::nftw(name.constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    // removeEntry ignores failures, so success is judged only by the path being gone afterwards;
    // 32 caps the descriptors nftw holds open.
    return ::lstat(name.constData(), &st) != 0 && errno == ENOENT;
}

bool discard(const QString& path) {
    const QFileInfo info(path);
    // A fresh UUID per call keeps two discards in one folder from colliding.
    const QString aside = info.absolutePath() + u'/' + kDiscardPrefix +
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Already rubbish by its name: removed where it is.
    if (info.fileName().startsWith(kDiscardPrefix)) return removeTree(path);
    if (!rename(path, aside)) return false;
    return removeTree(aside);
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    announce("write", path);
    const QFileInfo info(path);
    const int folder =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return failWith(error);
    bool placed = false;
    int why = 0;
    {
        pendingfile::PendingFile pending(folder, 0644);
        if (pending.write(bytes.constData(), size_t(bytes.size()))) {
            announce("commit", path);
            placed = pending.place(QFile::encodeName(info.fileName()).constData(),
                                   pendingfile::PendingFile::Over::replace);
        }
        // The error is read while the pending file still exists, and errno is set from it after
        // close, so failWith reports the write or place failure.
        why = pending.error();
    }
    ::close(folder);
    errno = why;
    if (!placed) return failWith(error);
    // Syncs the folder so that the rename over path survives a power loss.
    makeFolderDurable(info.absolutePath());
    return true;
}

bool removeFile(const QString& path) {
    announce("remove", path);
    // A file already gone counts as removed.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) return false;
    makeFolderDurable(QFileInfo(path).absolutePath());
    return true;
}

void makeFolderDurable(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The names in the folder, not what they hold: a rename or a new file survives a power loss.
    ::fsync(fd);
    ::close(fd);
}

// syncfs flushes the whole file system holding folder, not only this one folder.
void makeDurable(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Every file below was written just now on this one file system.
    ::syncfs(fd);
    ::close(fd);
}

} // namespace installsteps
