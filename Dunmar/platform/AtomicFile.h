#pragma once

#include "platform/PathSnapshot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

// The one way this program replaces a file: the new content goes to a pending file in its folder
// (PendingFile.h: nothing is left of it when the writer is killed), which is renamed over the old
// one only when every byte reached the disk. On a full disk the old file stays as it was and the
// caller hears why.
//
// Right before the rename, what stands at the path is compared with what stood there when the
// writer read it (or, for a writer that does not read, when it began): a file renamed over it,
// written in place or linked there in between means reading again, never replacing what the writer
// did not see. A link is written through only when it was a link at the read, and then only to the
// very file it led to; a link put where a file was is never followed. The replacement keeps the
// owner, group and mode of the file it replaces, whoever's it is; only a new file gets the writer's.
//
// QSaveFile alone is not enough: its commit() flushes its write buffer while closing and renames
// the temporary file even when that last write failed, so a full disk used to leave a truncated
// file behind and report success; and it follows a link found at the path when it opens, whatever
// stood there when the file was read.
namespace atomicfile {

// How often a writer reads, merges and checks again before it gives up for this time.
inline constexpr int kAttempts = 5;

// What a read of the path found: the bytes of the regular file it names (none when there is no
// file; `error` set when there is one that cannot be read), and what stood at the path.
struct Reading {
    std::optional<QByteArray> bytes;
    QString error;
    bool overLimit = false;
    PathSnapshot seen;

    bool absent() const { return !bytes && error.isEmpty(); }
};

// Reads `path` (at most `maxBytes`), with what stood at it. A file replaced while it was read is
// read again.
Reading read(const QString& path, qint64 maxBytes);

enum class Outcome {
    written,
    changed, // the path no longer holds what the writer saw: nothing was written
    failed,
};

// Replaces `path` with `bytes` when it still holds what `seen` saw. `permissions`, when given, are
// those of a new file: a private file is never readable by others, not even for a moment. A file
// that is there keeps its owner, group and mode; where they cannot be kept, nothing is written.
Outcome replace(const QString& path, QByteArrayView bytes, const PathSnapshot& seen, QString* error,
                QFileDevice::Permissions permissions = {});

// Replaces `path` with `bytes`, whatever file is there, but only the way it stood when the call
// began: a link put there meanwhile is never written through. False, with the old file (or its
// absence) untouched and `error` saying why, when the file cannot be written in full or the path
// holds something other than a regular file (a FIFO, a device, a folder: left as it is).
bool write(const QString& path, QByteArrayView bytes, QString* error = nullptr,
           QFileDevice::Permissions permissions = {});

// What an update makes of the file as it was read.
struct Composed {
    enum class Step {
        write, // `bytes` replace the file
        leave, // nothing to write
        again, // read again in a moment (a file caught half written by an editor)
        fail,  // give up, with `error`
    } step = Step::leave;
    QByteArray bytes; // for write
    QString error;    // for fail
};
using Compose = std::function<Composed(const Reading&)>;

// Reads `path`, lets `compose` make the new content from what it read, and replaces the file with
// it when nothing changed in between; else reads and composes again, at most kAttempts times. The
// last Reading, when `last` is given. Outcome::changed when the path changed at every attempt.
Outcome update(const QString& path, qint64 maxBytes, const Compose& compose, QString* error,
               QFileDevice::Permissions permissions = {}, Reading* last = nullptr);

// For tests: called with the path right before every replace checks the path, so that a test can
// put a change exactly between a read and its replace. None to remove it.
void setBeforeReplaceSeam(std::function<void(const QString& path)> seam);

} // namespace atomicfile
