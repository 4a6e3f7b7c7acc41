#include "platform/PathSnapshot.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <optional>
#include <unistd.h>

namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

bool lstatOf(const QString& path, struct stat* st) {
    return ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

std::optional<QString> linkTarget(const QString& path) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    if (length < 0 || length == ssize_t(sizeof buffer)) return std::nullopt;
    return QFile::decodeName(QByteArray(buffer, int(length)));
}

} // namespace

PathSnapshot::Node nodeOf(const struct stat& st) {
    PathSnapshot::Node node;
    node.found = true;
    node.type = st.st_mode & S_IFMT;
    node.device = st.st_dev;
    node.inode = st.st_ino;
    node.size = st.st_size;
    node.owner = st.st_uid;
    node.group = st.st_gid;
    node.permissions = st.st_mode & 07777;
    node.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    node.changedNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return node;
}

PathSnapshot snapshotPath(const QString& path) {
    PathSnapshot snapshot;
    snapshot.finalPath = path;
    struct stat st {};
    if (!lstatOf(path, &st)) return snapshot;
    snapshot.path = nodeOf(st);
    snapshot.final = snapshot.path;
    // Followed one link at a time, as a replace of the file it names would be: each relative
    // target is taken from the folder of the link that holds it.
    QString at = path;
    for (int hops = 0; S_ISLNK(st.st_mode); ++hops) {
        const std::optional<QString> target = linkTarget(at);
        if (!target || hops == kMaxLinks) {
            snapshot.linkLoop = true;
            snapshot.final = {};
            return snapshot;
        }
        at = QFileInfo(*target).isAbsolute() ? *target : QFileInfo(at).absolutePath() + u'/' + *target;
        snapshot.finalPath = at;
        if (!lstatOf(at, &st)) {
            snapshot.final = {};
            return snapshot;
        }
        snapshot.final = nodeOf(st);
    }
    return snapshot;
}
