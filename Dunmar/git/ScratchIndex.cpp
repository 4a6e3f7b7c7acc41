/*
 * Copies a repository's index into a fresh temporary folder so that git commands can be pointed at
 * the copy through GIT_INDEX_FILE. The constructor does all the copying and records any failure in
 * error_. writeFile refuses to run once error_ is set. The folder and every file in it are removed
 * when the object is destroyed.
 */
#include "git/ScratchIndex.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Joins the path, decoded as Qt decodes file names, with the C library's text for the error
// number, as in "/repo/.git/index: Permission denied".
QString systemError(const QByteArray& path, int error) {
    return QFile::decodeName(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

ScratchIndex::ScratchIndex(const QByteArray& indexFile) : dir_(std::make_unique<QTemporaryDir>()) {
    if (!dir_->isValid()) {
        error_ = dir_->errorString();
        return;
    }
    // path_ is set before the index is opened, so use() names the copy's place even when there was
    // no index to copy.
    path_ = dir_->filePath(QStringLiteral("index"));
    // Never follows a link and never waits on a FIFO a repository put in the index's place.
    const int in = ::open(indexFile.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        // A missing index is no error: ok() stays true and no file is made at path_, which git
        // reads as an empty index.
        if (errno != ENOENT) error_ = systemError(indexFile, errno);
        return;
    }
    struct stat st;
    // fstat on the open descriptor checks the very file that will be read. Anything but a regular
    // file becomes EINVAL, so a directory or device fails with that message.
    const int statError = ::fstat(in, &st) == 0 ? (S_ISREG(st.st_mode) ? 0 : EINVAL) : errno;
    if (statError) {
        error_ = systemError(indexFile, statError);
        ::close(in);
        return;
    }
    QFile out(path_);
    // NewOnly makes the open fail rather than overwrite a file already named index in the folder.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error_ = out.errorString();
        ::close(in);
        return;
    }
    // git replaces the index by renaming a new file over it: the descriptor reads one whole version.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        // A read cut short by a signal is retried; any other failure ends the copy with its error
        // kept.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = systemError(indexFile, errno);
            break;
        }
        if (n == 0) break;
        // A short write counts as a failure: the partial copy stays, but ok() turns false.
        if (out.write(buffer, n) != n) {
            error_ = out.errorString();
            break;
        }
    }
    ::close(in);
    // Flushes only after a clean copy, so an earlier, more specific error is not replaced.
    if (error_.isEmpty() && !out.flush()) error_ = out.errorString();
}

ScratchIndex::~ScratchIndex() = default;

std::optional<QString> ScratchIndex::writeFile(const QString& name, const QByteArray& bytes,
                                               QString* error) const {
    if (!ok()) {
        if (error) *error = error_;
        return std::nullopt;
    }
    const QString path = dir_->filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size() ||
        !out.flush()) {
        if (error) *error = path + QStringLiteral(": ") + out.errorString();
        return std::nullopt;
    }
    return path;
}

GitCommand ScratchIndex::use(GitCommand command) const {
    // Adds GIT_INDEX_FILE to the command it was given. It does not check ok(), so the copy's path
    // is set even after a failed setup.
    command.environment.insert(QStringLiteral("GIT_INDEX_FILE"), path_);
    return command;
}
