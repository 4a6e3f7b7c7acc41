#include "platform/AtomicFile.h"

#include "platform/PendingFile.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {

namespace {

QMutex seamMutex;
std::function<void(const QString&)> seam;

void runSeam(const QString& path) {
    std::function<void(const QString&)> call;
    {
        QMutexLocker lock(&seamMutex);
        call = seam;
    }
    if (call) call(path);
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

Outcome failed(QString* error, const QString& why) {
    fail(error, why);
    return Outcome::failed;
}

mode_t modeOf(QFileDevice::Permissions permissions) {
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto& [permission, bit] : bits)
        if (permissions.testFlag(permission)) mode |= bit;
    return mode;
}

// Gives the new file the owner, group and mode it must have; false, with `error`, where the old
// file's cannot be kept.
bool takeOwnerAndMode(pendingfile::PendingFile& pending, const PathSnapshot& seen,
                      QFileDevice::Permissions permissions, QString* error) {
    const int fd = pending.fd();
    const PathSnapshot::Node& old = seen.final;
    // A new file gets the writer's mode (the program's own files are private). A file that is there
    // keeps the owner, group and mode it has, whoever set them: a user who made their settings file
    // readable by their group, or another user's file, stays as they set it up.
    if (!old.found) {
        if (permissions && !pending.setMode(modeOf(permissions))) return fail(error, systemError(pending.error()));
        return true;
    }
    // Only root may give a file away. Where that is refused, the replacement would become the
    // writer's: the file is left as it is.
    if (old.owner != ::geteuid() && ::fchown(fd, old.owner, old.group) != 0)
        return fail(error, QStringLiteral("its owner (%1) cannot be kept: %2")
                               .arg(QString::number(old.owner), systemError(errno)));
    // Anyone may keep a group they are in; a group they are not in is not theirs to keep.
    if (old.owner == ::geteuid() && old.group != ::getegid()) {
        const int kept = ::fchown(fd, uid_t(-1), old.group);
        (void)kept;
    }
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (!pending.setMode(old.permissions)) return fail(error, systemError(pending.error()));
    return true;
}

enum class Check {
    whole, // nothing at all may have changed since the read
    way,   // the path still leads where it led: a link then and now to the same file, or no link
};

bool unchanged(const PathSnapshot& seen, const PathSnapshot& now, Check check) {
    if (check == Check::whole) return now == seen;
    if (!now.sameWay(seen) || now.linkLoop) return false;
    // A FIFO, a device or a folder put there meanwhile is the user's doing, never replaced.
    return !now.final.found || S_ISREG(now.final.type);
}

Outcome replaceChecked(const QString& path, QByteArrayView bytes, const PathSnapshot& seen, Check check,
                       QString* error, QFileDevice::Permissions permissions) {
    if (seen.linkLoop) return failed(error, systemError(ELOOP));
    // A FIFO, a device or a folder at the path is the user's doing: it is left as it is, never
    // replaced by a file.
    if (seen.final.found && !S_ISREG(seen.final.type))
        return failed(error, QStringLiteral("not a regular file"));
    if (!unchanged(seen, snapshotPath(path), check)) return Outcome::changed;

    // Through a link, the file it led to at the read; else the path itself, which a rename
    // replaces without following whatever is put there later.
    const QFileInfo target(seen.isLink() ? seen.finalPath : path);
    const int folder =
        ::open(QFile::encodeName(target.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return failed(error, systemError(errno));
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    pendingfile::PendingFile pending(folder, permissions ? modeOf(permissions) : 0666);
    if (!pending.ok()) return failed(error, systemError(pending.error()));
    if (!takeOwnerAndMode(pending, seen, permissions, error)) return Outcome::failed;
    if (!pending.write(bytes.data(), size_t(bytes.size())))
        return failed(error, systemError(pending.error()));

    runSeam(path);
    const PathSnapshot now = snapshotPath(path);
    if (!unchanged(seen, now, check)) return Outcome::changed;
    const QByteArray name = QFile::encodeName(target.fileName());
    // A file made at the target after the last look is another writer's: never replaced unseen,
    // where the file system can tell.
    using Over = pendingfile::PendingFile::Over;
    bool placed = pending.place(name.constData(), now.final.found ? Over::replace : Over::nothing);
    if (!placed && !now.final.found && pending.error() == EOPNOTSUPP)
        placed = pending.place(name.constData(), Over::replace);
    if (!placed) {
        if (pending.error() == EEXIST) return Outcome::changed;
        return failed(error, systemError(pending.error()));
    }
    return Outcome::written;
}

// A moment for the other writer to finish, longer at each attempt.
void pause(int attempt) {
    QThread::msleep(10UL * (unsigned long)(attempt + 1));
}

// Why a write gave up: the path now leads elsewhere than when the writer began, or it kept changing.
QString keptChanging(const QString& path, const PathSnapshot& first) {
    const PathSnapshot now = snapshotPath(path);
    if (!now.sameWay(first))
        return now.isLink() ? QStringLiteral(
                                  "a link was put in its place while it was saved; both are left as they are")
                            : QStringLiteral("its link was replaced while it was saved; it is left as it is");
    return QStringLiteral("another program changed it at each of %1 attempts").arg(kAttempts);
}

} // namespace

void setBeforeReplaceSeam(std::function<void(const QString& path)> call) {
    QMutexLocker lock(&seamMutex);
    seam = std::move(call);
}

Reading read(const QString& path, qint64 maxBytes) {
    Reading reading;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        reading = Reading{};
        reading.seen = snapshotPath(path);
        if (!reading.seen.path.found) return reading; // no file
        if (reading.seen.linkLoop) {
            reading.error = systemError(ELOOP);
            return reading;
        }
        regularfile::Facts facts;
        QString why;
        reading.bytes = regularfile::read(path, &why, maxBytes, &facts);
        // What was opened is what the snapshot saw, unchanged: else it was replaced in between.
        const bool same = facts.node == reading.seen.final;
        if (!reading.bytes && (same || !facts.node.found) && snapshotPath(path) == reading.seen) {
            reading.error = why;
            reading.overLimit = facts.overLimit;
            return reading;
        }
        if (reading.bytes && same) return reading;
    }
    reading.bytes.reset();
    reading.error = QStringLiteral("it changed at each of %1 reads").arg(kAttempts);
    return reading;
}

Outcome replace(const QString& path, QByteArrayView bytes, const PathSnapshot& seen, QString* error,
                QFileDevice::Permissions permissions) {
    return replaceChecked(path, bytes, seen, Check::whole, error, permissions);
}

bool write(const QString& path, QByteArrayView bytes, QString* error, QFileDevice::Permissions permissions) {
    // The file's own content may change meanwhile (this write replaces it whatever it holds); the
    // way to it may not.
    const PathSnapshot first = snapshotPath(path);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const Outcome outcome = replaceChecked(path, bytes, first, Check::way, error, permissions);
        if (outcome != Outcome::changed) return outcome == Outcome::written;
        pause(attempt);
    }
    return fail(error, keptChanging(path, first));
}

Outcome update(const QString& path, qint64 maxBytes, const Compose& compose, QString* error,
               QFileDevice::Permissions permissions, Reading* last) {
    std::optional<PathSnapshot> first;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) pause(attempt - 1);
        Reading reading = read(path, maxBytes);
        // A link that came or went between two reads of one update is not followed: the update
        // goes the way its first read went, or not at all.
        if (!first) first = reading.seen;
        if (!reading.seen.sameWay(*first)) continue;
        const Composed composed = compose(reading);
        if (last) *last = reading;
        switch (composed.step) {
        case Composed::Step::leave:
            return Outcome::written;
        case Composed::Step::again:
            continue;
        case Composed::Step::fail:
            if (error) *error = composed.error;
            return Outcome::failed;
        case Composed::Step::write:
            break;
        }
        const Outcome outcome =
            replaceChecked(path, composed.bytes, reading.seen, Check::whole, error, permissions);
        if (outcome != Outcome::changed) return outcome;
    }
    if (error) *error = first ? keptChanging(path, *first) : QString();
    return Outcome::changed;
}

} // namespace atomicfile
