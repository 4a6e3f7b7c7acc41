#include "git/GitIgnore.h"

#include "platform/UserFileAppend.h"

#include <QFile>
#include <QStringList>
#include <fcntl.h>
#include <unistd.h>

std::optional<QByteArray> gitignoreLine(const QByteArray& path) {
    if (path.isEmpty() || path.contains('\n') || path.contains('\r')) return std::nullopt;
    // The leading "/" anchors the line at the top level, and keeps a "#" or "!" of the name from
    // beginning it.
    QByteArray line("/");
    for (const char c : path) {
        if (c == '\\' || c == '*' || c == '?' || c == '[') line += '\\';
        line += c;
    }
    // git drops trailing blanks of a line unless they are escaped.
    qsizetype end = line.size();
    while (end > 1 && line[end - 1] == ' ') --end;
    QByteArray trailing;
    for (qsizetype i = end; i < line.size(); ++i) trailing += "\\ ";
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

} // namespace

IgnoreOutcome addToGitignoreFile(const QString& gitRoot, const QByteArray& path) {
    const std::optional<QByteArray> line = gitignoreLine(path);
    if (!line) return IgnoreOutcome::failed;
    // The work tree's own ".gitignore", as git reads it: a regular file in the top folder, reached
    // through no symbolic link. git refuses a link there; so does this, rather than write through
    // it to a file anywhere on the disk.
    Fd folder(openFolderWithoutLinks(gitRoot));
    if (folder.fd < 0) return IgnoreOutcome::failed;
    switch (userfile::appendLine(folder.fd, ".gitignore", *line, kMaxGitignoreBytes)) {
    case userfile::Appended::added:
        return IgnoreOutcome::added;
    case userfile::Appended::alreadyThere:
        return IgnoreOutcome::alreadyIgnored;
    case userfile::Appended::failed:
        break;
    }
    return IgnoreOutcome::failed;
}
