#include "git/GitIgnore.h"

#include "localisation/Loc.h"
#include "platform/UserFileAppend.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folder `path` (absolute), opened one component at a time without following a symbolic link
// at any of them; -1 when one is a link or not a folder, with `why` saying which.
int openFolderWithoutLinks(const QString& path, LocText& why) {
    if (!path.startsWith(QLatin1Char('/'))) {
        why = systemError(EINVAL);
        return -1;
    }
    Fd at(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QString reached;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (at.fd < 0) break;
        reached += QLatin1Char('/') + part;
        if (part == u"..") {
            why = reached + QStringLiteral(": ") + systemError(EINVAL);
            return -1;
        }
        const QByteArray name = QFile::encodeName(part);
        Fd next(::openat(at.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            const int error = errno;
            struct stat st;
            if (::fstatat(at.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                why = [folder = reached.toStdString()] { return Loc::gitIgnoreFolderIsLink(folder); };
            else
                why = reached + QStringLiteral(": ") + systemError(error);
            return -1;
        }
        std::swap(at.fd, next.fd);
    }
    if (at.fd < 0) why = systemError(errno);
    const int fd = at.fd;
    at.fd = -1;
    return fd;
}

LocText reasonFor(const userfile::Problem& problem) {
    using Kind = userfile::Problem::Kind;
    switch (problem.kind) {
    case Kind::notOneLine:
        return Loc::gitIgnoreNameHasLineBreak;
    case Kind::link:
        return
            [to = QFile::decodeName(problem.linkTarget).toStdString()] { return Loc::gitIgnoreIsLink(to); };
    case Kind::notAFile:
        return Loc::gitIgnoreNotAFile;
    case Kind::tooLarge:
        return [] { return Loc::gitIgnoreTooLarge(kMaxGitignoreBytes / (1024 * 1024)); };
    case Kind::changed:
        return Loc::gitIgnoreChanged;
    case Kind::system:
        break;
    }
    // The system's own words: "Permission denied", "Read-only file system", "No space left on device".
    return problem.text();
}

} // namespace

IgnoreOutcome addToGitignoreFile(const QString& gitRoot, const QByteArray& path, LocText* reason) {
    LocText why;
    const IgnoreOutcome outcome = [&] {
        const std::optional<QByteArray> line = gitignoreLine(path);
        if (!line) {
            why = Loc::gitIgnoreNameHasLineBreak;
            return IgnoreOutcome::failed;
        }
        // The work tree's own ".gitignore", as git reads it: a regular file in the top folder,
        // reached through no symbolic link. git refuses a link there; so does this, rather than
        // write through it to a file anywhere on the disk.
        Fd folder(openFolderWithoutLinks(gitRoot, why));
        if (folder.fd < 0) return IgnoreOutcome::failed;
        userfile::Problem problem;
        switch (userfile::appendLine(folder.fd, ".gitignore", *line, kMaxGitignoreBytes, &problem)) {
        case userfile::Appended::added:
            return IgnoreOutcome::added;
        case userfile::Appended::alreadyThere:
            return IgnoreOutcome::alreadyIgnored;
        case userfile::Appended::failed:
            break;
        }
        why = reasonFor(problem);
        return IgnoreOutcome::failed;
    }();
    if (reason) *reason = why;
    return outcome;
}
