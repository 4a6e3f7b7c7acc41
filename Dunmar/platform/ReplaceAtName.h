#pragma once

#include "platform/AtomicFile.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

// Replacing the file at one name, whatever that name has become. A symbolic link put at the name is
// replaced by the new file, never followed: the bytes go where the caller means, not wherever the
// link leads (another user's file, a file the program never read). The new content goes to a
// pending file in the name's folder (PendingFile.h) and is renamed over it only once every byte
// reached the disk; the rename itself never follows a link, so one swapped in at the last moment is
// replaced too.
namespace atomicfile {

// Replaces what stands at `path` (a regular file, a link, nothing) with a regular file holding
// `bytes`. The way to it is followed through no link either: a folder on the way that is a link now
// fails the write, for it leads elsewhere than the path said. A regular file's owner, group and
// mode stay as far as the writer may keep them; a new file (or one in place of a link) gets what
// any new file gets. False, with `error` saying why and the name as it was, when the name holds a
// folder, FIFO or device, or the bytes cannot be written in full.
bool replaceAtName(const QString& path, QByteArrayView bytes, QString* error = nullptr);

// The same, for a writer that read the file and must not replace what it did not see: right before
// the rename, `stillAsSeen` tells whether the file at the name is still the version the writer means
// to replace. Outcome::changed, with nothing replaced, when it is not.
Outcome replaceAtName(const QString& path, QByteArrayView bytes, const std::function<bool()>& stillAsSeen,
                      QString* error);

// Runs between the last byte reaching the disk and the rename, with the name. For tests that change
// the name at that very moment; unset otherwise.
void setBeforeRenameSeam(std::function<void(const QString& path)> seam);

} // namespace atomicfile
