#pragma once

#include "localisation/LocText.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The ".gitignore" line that ignores exactly `path` (relative to the top level, as git gave it:
// bytes, whatever they are): anchored with "/", and with the characters git reads as patterns
// escaped, so "#notes", "!x", "a*b" or "trailing " name that file alone. Nothing for a name no
// line can hold (one with a line break or a carriage return).
std::optional<QByteArray> gitignoreLine(const QByteArray& path);

enum class IgnoreOutcome { added, alreadyIgnored, failed };

// A larger ".gitignore" is no list of names to add one to.
inline constexpr qint64 kMaxGitignoreBytes = 16 * 1024 * 1024;

// Adds the line for `path` to `gitRoot`/.gitignore unless the file already holds it, through the
// program's one way of adding to a user's file (platform/UserFileAppend.h): every byte already there
// stays, and the line ends as the file's lines end. One that cannot be read (a FIFO, a file over
// kMaxGitignoreBytes, no permission) is not touched. Blocks. On failure `reason`, when given, says
// why in the user's words: a link in the file's place and where it points, no permission, a full
// disk, ...
IgnoreOutcome addToGitignoreFile(const QString& gitRoot, const QByteArray& path, LocText* reason = nullptr);
