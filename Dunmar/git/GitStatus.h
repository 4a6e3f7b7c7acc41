#pragma once

#include "theme/UiColors.h"

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Why the panel cannot tell whether a tracked file changed in the work tree, where git could: the
// repository reader runs no program, reads no file past its bound and cannot read every file.
enum class GitUnknown {
    filter,     // git would run the clean filter its attributes name
    encoding,   // git would convert it from its working-tree encoding first
    size,       // too large to compare
    unreadable, // it, or a submodule's repository, cannot be read
    notAFile,   // a FIFO, a socket or a device where a file was: it has no content to compare
};

// One changed file as git lists it: the path relative to the top level as git gave it (bytes: a
// name need not be UTF-8; it becomes text only to be shown), the index letter and the work-tree
// letter (' ' for unchanged). A rename or copy has the path it had; a file whose work-tree state
// cannot be told has `unknown` and a blank work-tree letter.
struct GitFileEntry {
    QByteArray path;
    QChar x;
    QChar y;
    QByteArray origPath;
    std::optional<GitUnknown> unknown;

    bool operator==(const GitFileEntry&) const = default;
};

// The entries of "status --porcelain=v2 -z", in git's order (headers are skipped); nothing when it
// does not read as that. Names arrive unquoted, byte for byte.
std::optional<std::vector<GitFileEntry>> parsePorcelainV2Z(const QByteArray& output);

// The first entry of "status --porcelain=v1 -z --branch": the current branch ("" on a detached
// HEAD), and whether it has an upstream to count against, with the counts.
struct BranchHeader {
    QString branch;
    bool hasUpstream = false;
    int ahead = 0;
    int behind = 0;
};
std::optional<BranchHeader> parseBranchHeader(const QByteArray& output);

// The tag a changed file shows, from its two letters; the first rule that matches wins. Every
// unmerged pair (both added, both deleted, deleted by one side) is a conflict, a deletion that is
// staged is told from one that is not, and a staged change shows what became of its file since.
enum class GitStatusTag {
    newFile,
    deleted,
    stagedDeleted,
    conflict,
    readyAndDeleted,
    readyAndModified,
    ready,
    modified,
    unchecked
};
GitStatusTag statusTag(QChar x, QChar y);
// The tag of an entry: its letters', or "unchecked" for one whose work-tree state is unknown.
GitStatusTag statusTag(const GitFileEntry& entry);

// How a tag is shown: its text, and the inks of the tag and of the file's name.
struct GitStatusTagStyle {
    QString text;
    theme::Ink tagColor;
    theme::Ink nameColor;
};
GitStatusTagStyle statusTagStyle(GitStatusTag tag);

// Ahead and behind from the answer of "rev-list --left-right --count": two counts separated by a
// tab; anything else gives 0 and 0.
std::pair<int, int> parseAheadBehind(const QString& answer);
