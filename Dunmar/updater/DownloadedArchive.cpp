/*
 * Keeps a release archive that is being downloaded in a pending file inside a folder, and clears
 * what earlier downloads left there. The constructor opens the folder as a descriptor, removes
 * stale archives that use the older naming, then creates the pending file. Any failure is kept as
 * an errno in error_. While error_ is set, append refuses to write, and errorString describes the
 * failure. path gives the file's name in the folder, or a /proc path for the open descriptor when
 * the file has no name.
 */
#include "updater/DownloadedArchive.h"

#include "platform/PendingFile.h"
#include "updater/InstallSiblings.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names earlier versions gave a download: "Dunmar_update_<id>.tar.gz".
const QString kEarlierArchivePrefix = QStringLiteral("Dunmar_update_");
const QString kEarlierArchiveSuffix = QStringLiteral(".tar.gz");
// Those versions ended a download that received nothing for a minute; one whose file has not
// changed for this long has no writer left.
constexpr time_t kEarlierArchiveAgeSeconds = 15 * 60;

// Only the text between the prefix and the suffix goes to isPlainSiblingId, so a name that merely
// starts and ends right is not enough.
bool isEarlierArchiveName(const QString& name) {
    if (!name.startsWith(kEarlierArchivePrefix) || !name.endsWith(kEarlierArchiveSuffix)) return false;
    return isPlainSiblingId(
        name.mid(kEarlierArchivePrefix.size(),
                 name.size() - kEarlierArchivePrefix.size() - kEarlierArchiveSuffix.size()));
}

bool removeEarlierArchive(int folder, const QByteArray& name) {
    struct stat st {};
    timespec now{};
    // Removal needs every check to pass: a regular file not reached through a link, owned by the
    // effective user, and modified more than 900 seconds ago. A failed stat or clock read keeps
    // the file.
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        now.tv_sec - st.st_mtim.tv_sec <= kEarlierArchiveAgeSeconds)
        return false;
    return ::unlinkat(folder, name.constData(), 0) == 0;
}

int removeEarlierArchives(int folder, const QString& path) {
    int removed = 0;
    // The wildcard only narrows the listing. Each name is still checked exactly, and removed
    // relative to the folder descriptor.
    for (const QString& name :
         QDir(path).entryList({kEarlierArchivePrefix + u'*'}, QDir::Files | QDir::Hidden))
        if (isEarlierArchiveName(name) && removeEarlierArchive(folder, QFile::encodeName(name))) ++removed;
    return removed;
}

} // namespace

DownloadedArchive::DownloadedArchive(const QString& folder) : folderPath_(QDir::cleanPath(folder)) {
    // O_PATH gives a handle for relative lookups only. The pending file and the clean-up work
    // through it rather than re-resolving folderPath_.
    folder_ = ::open(QFile::encodeName(folderPath_).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        error_ = errno;
        return;
    }
    // The count of removed archives is not needed here, and a failed removal does not stop the
    // download.
    removeEarlierArchives(folder_, folderPath_);
    // Only this user reads it: it is what is about to be installed. A new pending file clears what
    // writers that are gone left in its folder first.
    pending_ = std::make_unique<pendingfile::PendingFile>(folder_, 0600);
    // A pending file that fails without an errno still records EIO, so ok() turns false; zero
    // always means success.
    if (!pending_->ok()) error_ = pending_->error() ? pending_->error() : EIO;
}

DownloadedArchive::~DownloadedArchive() {
    pending_.reset();
    if (folder_ >= 0) ::close(folder_);
}

QString DownloadedArchive::errorString() const {
    return QString::fromLocal8Bit(std::strerror(error_));
}

bool DownloadedArchive::append(const QByteArray& piece) {
    if (error_ != 0) return false;
    qsizetype done = 0;
    while (done < piece.size()) {
        const ssize_t n = ::write(pending_->fd(), piece.constData() + done, size_t(piece.size() - done));
        // An interrupted write is retried. A write that returns 0 sets no errno, so it is recorded
        // as ENOSPC.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

QString DownloadedArchive::path() const {
    if (!pending_ || !pending_->ok()) return {};
    if (const char* name = pending_->name()) return folderPath_ + u'/' + QFile::decodeName(name);
    // Without a name, the file is reached through its descriptor, so this path works only while
    // this object keeps pending_ open.
    return QStringLiteral("/proc/self/fd/%1").arg(pending_->fd());
}

int clearDownloadLeftovers(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int removed = pendingfile::sweep(fd) + removeEarlierArchives(fd, folder);
    ::close(fd);
    return removed;
}
