#include "platform/UserFileAppend.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace userfile {

namespace {

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

Appended fail(Problem* problem, Problem::Kind kind, int error = 0) {
    if (problem) {
        problem->kind = kind;
        problem->error = error;
    }
    return Appended::failed;
}

Appended failErrno(Problem* problem) {
    return fail(problem, Problem::Kind::system, errno);
}

// The file could not be opened: a link in its place says so with where it points (openat with
// O_NOFOLLOW answers ELOOP for it, like for other causes), any other cause is the system's own.
Appended failOpen(int folder, const char* name, Problem* problem) {
    const int error = errno;
    struct stat st;
    if (error == ELOOP && ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        if (problem) {
            char target[4096];
            const ssize_t n = ::readlinkat(folder, name, target, sizeof target);
            problem->linkTarget = n > 0 ? QByteArray(target, n) : QByteArray();
        }
        return fail(problem, Problem::Kind::link);
    }
    return fail(problem, Problem::Kind::system, error);
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The file's own line ending: that of its first line, "\n" when it has none yet.
QByteArray lineEndingOf(const QByteArray& bytes) {
    const qsizetype lf = bytes.indexOf('\n');
    return lf > 0 && bytes[lf - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

// Whether the file's last line is `line`: then adding it again would change nothing. The same line
// further up may be undone by a line after it (".gitignore" reads its lines in order, the last that
// matches wins), so only the last one counts.
bool endsWithLine(const QByteArray& bytes, const QByteArray& line) {
    QByteArrayView rest(bytes);
    if (rest.endsWith('\n')) rest.chop(1);
    if (rest.endsWith('\r')) rest.chop(1);
    const qsizetype lf = rest.lastIndexOf('\n');
    return rest.sliced(lf + 1) == line;
}

} // namespace

QString Problem::text() const {
    switch (kind) {
    case Kind::notOneLine:
        return QStringLiteral("not one line");
    case Kind::link:
        return QStringLiteral("a symbolic link to ") + QFile::decodeName(linkTarget);
    case Kind::notAFile:
        return QStringLiteral("not a regular file");
    case Kind::tooLarge:
        return QStringLiteral("too large");
    case Kind::changed:
        return QStringLiteral("changed while it was read");
    case Kind::system:
        break;
    }
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (partLeft) text += QStringLiteral(" (a part of the line stays)");
    return text;
}

Appended appendLine(int folder, const char* name, const QByteArray& line, qint64 maxBytes, Problem* problem) {
    if (line.contains('\n') || line.contains('\r')) return fail(problem, Problem::Kind::notOneLine);
    // O_APPEND: whatever else writes the file meanwhile, this only ever adds at its end.
    Fd file(::openat(folder, name, O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    bool made = false;
    if (file.fd < 0 && errno == ENOENT) {
        file.fd = ::openat(folder, name, O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        made = file.fd >= 0;
    }
    if (file.fd < 0) return failOpen(folder, name, problem);
    struct stat st;
    if (::fstat(file.fd, &st) != 0) return failErrno(problem);
    if (!S_ISREG(st.st_mode)) return fail(problem, Problem::Kind::notAFile);
    if (st.st_size > maxBytes) return fail(problem, Problem::Kind::tooLarge);
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::pread(file.fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failErrno(problem);
        if (n == 0) break;
        bytes.append(chunk, n);
        if (bytes.size() > maxBytes) return fail(problem, Problem::Kind::tooLarge);
    }
    if (endsWithLine(bytes, line)) return Appended::alreadyThere;
    const QByteArray ending = lineEndingOf(bytes);
    QByteArray added;
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) added += ending; // the last line ends first
    added += line + ending;
    // The file as read is what is added to: one that another program changed meanwhile is read
    // again at the next try rather than added to blindly.
    if (::fstat(file.fd, &st) != 0 || st.st_size != bytes.size())
        return fail(problem, Problem::Kind::changed);
    if (!writeAll(file.fd, added) || ::fsync(file.fd) != 0) {
        const int why = errno;
        // A line written in part is taken back: the file is as it was.
        if (made)
            ::unlinkat(folder, name, 0);
        else if (::ftruncate(file.fd, static_cast<off_t>(bytes.size())) != 0 && problem)
            problem->partLeft = true;
        return fail(problem, Problem::Kind::system, why);
    }
    return Appended::added;
}

} // namespace userfile
