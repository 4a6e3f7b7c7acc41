#pragma once

#include "git/GitRunner.h"

#include <QByteArray>
#include <QString>

// The diff text of `path` (relative to `topLevel`, as git gave it), read by the repository reader:
// the staged change, the change not staged yet, or both under a heading each when the file has
// both; in place of a half the reader could not compare, why ("too large to compare"); "No diff
// available" when there is none or it cannot be read. Blocks.
QString loadFileDiff(const QString& topLevel, const QByteArray& path, const GitTimeLimits& limits);
