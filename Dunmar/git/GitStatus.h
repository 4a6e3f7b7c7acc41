#pragma once

#include "theme/UiColors.h"

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// One changed file as git lists it: the path relative to the top level (for a rename, the new
// path), the index letter and the work-tree letter.
struct GitFileEntry {
    QString path;
    QChar x;
    QChar y;

    bool operator==(const GitFileEntry&) const = default;
};

// The entries of "status --porcelain=v1 -z", in git's order (a branch header is skipped). Names arrive
// unquoted, whatever they hold; the original name that follows a rename or copy is skipped. A name that is
// not UTF-8 keeps its place with the undecodable bytes replaced.
std::vector<GitFileEntry> parsePorcelainZ(const QByteArray& output);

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
// unmerged pair (both added, both deleted, deleted by one side) is a conflict, and a deletion that
// is staged is told from one that is not.
enum class GitStatusTag { newFile, deleted, stagedDeleted, conflict, readyAndModified, ready, modified };
GitStatusTag statusTag(QChar x, QChar y);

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
