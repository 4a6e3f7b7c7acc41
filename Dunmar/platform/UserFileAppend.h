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

// Why a line was not added, for the caller to say in its own words.
struct Problem {
    enum class Kind {
        notOneLine, // the line holds a line break
        link,       // the name is a symbolic link (to `linkTarget`), which is never followed
        notAFile,   // a folder, a FIFO, a device
        tooLarge,   // over the size limit
        changed,    // another program changed the file while it was read
        system,     // the system refused: `error` is its errno (no permission, read-only, disk full)
    };
    Kind kind = Kind::system;
    int error = 0;
    QByteArray linkTarget;
    bool partLeft = false; // a write failed half-way and what it wrote could not be taken back
    // The same in plain words, for a log.
    QString text() const;
};

// Adds `line` (without a line ending; bytes, not text) to the file `name` in the open folder
// `folder`, which it makes when there is none. The name is never followed through a link. A file
// over `maxBytes` is left alone. `problem`, when given, says why it failed.
Appended appendLine(int folder, const char* name, const QByteArray& line, qint64 maxBytes,
                    Problem* problem = nullptr);

} // namespace userfile
