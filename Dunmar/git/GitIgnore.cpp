#include "git/GitIgnore.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QString> gitignoreLine(const QString& path) {
    if (path.isEmpty() || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return std::nullopt;
    QString line = QStringLiteral("/");
    for (const QChar c : path) {
        if (c == u'\\' || c == u'*' || c == u'?' || c == u'[') line += QLatin1Char('\\');
        line += c;
    }
    // git drops trailing blanks of a line unless they are escaped.
    qsizetype end = line.size();
    while (end > 1 && line[end - 1] == u' ') --end;
    QString trailing;
    for (qsizetype i = end; i < line.size(); ++i) trailing += QStringLiteral("\\ ");
    return line.left(end) + trailing;
}

namespace {

// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The folder `path` (absolute), opened one component at a time without following a symbolic link
// at any of them; -1 when one is a link or not a folder.
int openFolderWithoutLinks(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) return -1;
    Fd at(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (at.fd < 0 || part == u"..") return -1;
        Fd next(::openat(at.fd, QFile::encodeName(part).constData(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        std::swap(at.fd, next.fd);
    }
    const int fd = at.fd;
    at.fd = -1;
    return fd;
}

// The content of "<folder>/.gitignore": empty when there is none; nothing when it is a link, not
// a regular file, larger than kMaxGitignoreBytes or unreadable. `mode` gets its permissions.
std::optional<QByteArray> readIgnoreFile(int folder, std::optional<mode_t>& mode) {
    Fd file(::openat(folder, ".gitignore", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) return errno == ENOENT ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    struct stat st;
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxGitignoreBytes)
        return std::nullopt;
    mode = st.st_mode & 07777;
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(chunk, n);
        if (bytes.size() > kMaxGitignoreBytes) return std::nullopt;
    }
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

// Replaces "<folder>/.gitignore" with `bytes` through a new file beside it, renamed over the name:
// the name then holds a regular file of ours, and nothing is written through a link put there. The
// file keeps the old one's permissions; a new one gets the user's usual ones (the umask's).
bool replaceIgnoreFile(int folder, const QByteArray& bytes, std::optional<mode_t> mode) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray temporary =
            ".gitignore.dunmar-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        Fd file(::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         mode ? 0600 : 0666));
        if (file.fd < 0 && errno == EEXIST) continue;
        if (file.fd < 0) return false;
        const bool written =
            (!mode || ::fchmod(file.fd, *mode) == 0) && writeAll(file.fd, bytes) && ::fsync(file.fd) == 0;
        if (!written || ::renameat(folder, temporary.constData(), folder, ".gitignore") != 0) {
            ::unlinkat(folder, temporary.constData(), 0);
            return false;
        }
        return true;
    }
    return false;
}

} // namespace

IgnoreOutcome addToGitignoreFile(const QString& gitRoot, const QString& path) {
    const std::optional<QString> line = gitignoreLine(path);
    if (!line) return IgnoreOutcome::failed;
    // The work tree's own ".gitignore", as git reads it: a regular file in the top folder, reached
    // through no symbolic link. git refuses a link there; so does this, rather than write through
    // it to a file anywhere on the disk. A FIFO, a file of any size or one that cannot be read is
    // left alone rather than replaced by a single line.
    Fd folder(openFolderWithoutLinks(gitRoot));
    if (folder.fd < 0) return IgnoreOutcome::failed;
    std::optional<mode_t> mode;
    const std::optional<QByteArray> bytes = readIgnoreFile(folder.fd, mode);
    if (!bytes) return IgnoreOutcome::failed;
    QString text = QString::fromUtf8(*bytes);
    if (text.split(QLatin1Char('\n')).contains(*line)) return IgnoreOutcome::alreadyIgnored;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    text += *line + QLatin1Char('\n');
    return replaceIgnoreFile(folder.fd, text.toUtf8(), mode) ? IgnoreOutcome::added : IgnoreOutcome::failed;
}
