#pragma once

#include <QByteArray>
#include <QString>

// The one way this program adds to a file the user owns and edits by hand (".gitignore" and the
// like): every byte already there stays as it is (bytes that are not UTF-8, a byte-order mark, the
// line ends, a last line without one), and only the new line is added, with the file's own line
// ending. It is appended to the file that is there, never written over it, so a write that fails
// half-way is taken back and what another program wrote is not lost.
namespace userfile {

enum class Appended {
    added,
    alreadyThere, // the file's last line is that line already
    failed,       // not a regular file, over the size limit, unreadable, changed meanwhile, or not written
};

// Adds `line` (without a line ending; bytes, not text) to the file `name` in the open folder
// `folder`, which it makes when there is none. The name is never followed through a link. A file
// over `maxBytes` is left alone. `error`, when given, says why it failed.
Appended appendLine(int folder, const char* name, const QByteArray& line, qint64 maxBytes,
                    QString* error = nullptr);

} // namespace userfile
