#pragma once

#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

// What stands at a path, as far as a replace of it cares: whether the path is a link and where its
// links lead, and the identity and last change of the file it names. Two snapshots of one path that
// compare equal mean that nothing was put there, renamed over it, linked or written in between.
struct PathSnapshot {
    // One inode as lstat or stat saw it; `found` false when there was none.
    struct Node {
        bool found = false;
        mode_t type = 0; // the S_IFMT bits
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        uid_t owner = 0;
        gid_t group = 0;
        mode_t permissions = 0; // 07777
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Node&) const = default;
    };

    Node path;             // the path itself, not followed (lstat)
    QString finalPath;     // where a replace writes: the path, or the file its links end at
    Node final;            // that file (stat); the same as `path` when the path is no link
    bool linkLoop = false; // the links do not end (a loop, or more than the system follows)

    bool isLink() const { return path.found && (path.type & S_IFMT) == S_IFLNK; }
    // Whether a replace would reach the same place: a link then and now, leading to the same file,
    // or no link then and now.
    bool sameWay(const PathSnapshot& other) const {
        return isLink() == other.isLink() &&
               (!isLink() || (path.inode == other.path.inode && finalPath == other.finalPath));
    }
    bool operator==(const PathSnapshot&) const = default;
};

// The snapshot of `path` now.
PathSnapshot snapshotPath(const QString& path);

// The fields of a stat of one inode.
PathSnapshot::Node nodeOf(const struct stat& st);
