#pragma once

#include "git/GitRunner.h"

#include <QString>

// The diff text of `path` (relative to `topLevel`), read by the repository reader: the staged
// change, the change not staged yet, or both under a heading each when the file has both; "No diff
// available" when there is none or it cannot be read. Blocks.
QString loadFileDiff(const QString& topLevel, const QString& path, const GitTimeLimits& limits);
