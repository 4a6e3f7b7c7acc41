#include "updater/HandOverVerdict.h"

#include "platform/PendingFile.h"
#include "updater/InstallSteps.h"
#include "updater/Installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kCameUp = QByteArrayLiteral("up\n");

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += n;
    }
    return ::fsync(fd) == 0;
}

VerdictClaim decidedBefore(const QString& path) {
    switch (readVerdict(path)) {
    case Verdict::cameUp:
        return VerdictClaim::cameUp;
    case Verdict::givenUp:
        return VerdictClaim::givenUp;
    case Verdict::undecided:
        break;
    }
    return VerdictClaim::failed;
}

} // namespace

Verdict readVerdict(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? Verdict::undecided : Verdict::givenUp;
    char bytes[8] = {};
    struct stat st {};
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    // Only the whole word of a new copy counts for it: an empty file, a part, anything else is a
    // verdict against it.
    return got == kCameUp.size() && QByteArray(bytes, int(got)) == kCameUp ? Verdict::cameUp
                                                                           : Verdict::givenUp;
}

VerdictClaim reportCameUp(const QString& path, const QString& installRoot) {
    const QFileInfo info(path);
    const QString parent =
        QFileInfo(QDir::cleanPath(QFileInfo(installRoot).absoluteFilePath())).absolutePath();
    if (!info.isAbsolute() || !info.fileName().startsWith(kVerdictPrefix) || info.absolutePath() != parent)
        return VerdictClaim::failed;
    installsteps::step("verdict", path);
    // Written in full as a pending file, then given the verdict's name only where none is there:
    // the word is whole the moment the file appears.
    const QByteArray name = QFile::encodeName(path);
    const int folder = ::open(QFile::encodeName(parent).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return VerdictClaim::failed;
    bool whole = false;
    bool placed = false;
    int why = 0;
    {
        pendingfile::PendingFile pending(folder, 0644);
        whole = pending.write(kCameUp.constData(), size_t(kCameUp.size()));
        placed = whole && pending.place(QFile::encodeName(info.fileName()).constData(),
                                        pendingfile::PendingFile::Over::nothing);
        why = pending.error();
    }
    ::close(folder);
    if (placed) {
        installsteps::makeFolderDurable(parent);
        return VerdictClaim::made;
    }
    if (!whole) return VerdictClaim::failed;
    if (why == EEXIST) return decidedBefore(path);
    if (why != EOPNOTSUPP) return VerdictClaim::failed;
    // A file system without links: made only if none is there; should this copy end before its
    // word is written, the empty file counts against it.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return errno == EEXIST ? decidedBefore(path) : VerdictClaim::failed;
    writeAll(fd, kCameUp);
    ::close(fd);
    installsteps::makeFolderDurable(parent);
    return VerdictClaim::made;
}

VerdictClaim claimGivenUp(const QString& path) {
    installsteps::step("verdict", path);
    // An empty file: no room is needed for it beyond its name.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return errno == EEXIST ? decidedBefore(path) : VerdictClaim::failed;
    ::close(fd);
    installsteps::makeFolderDurable(QFileInfo(path).absolutePath());
    return VerdictClaim::made;
}
