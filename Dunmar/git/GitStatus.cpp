/*
 * Reads git's status output into file entries and branch state, and decides how each entry is
 * tagged. parsePorcelainV2Z splits NUL-ended records into GitFileEntry values and gives nothing
 * for a malformed record, never a partial list. statusTag turns an entry's two letters into a tag
 * by ordered rules, and statusTagStyle gives that tag its localised text and inks.
 * parseBranchHeader reads the v1 branch line, parseAheadBehind the counts of rev-list.
 */
#include "git/GitStatus.h"

#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QChar letter(char c) {
    // Porcelain v2 writes '.' for an unchanged side; GitFileEntry keeps ' '.
    return c == '.' ? QChar(u' ') : QLatin1Char(c);
}

// The path after `fields` blank-separated fields of a line ("1 XY sub mH mI mW hH hI path"): a name
// may hold blanks, so it is everything after the last field.
std::optional<QByteArray> pathAfter(const QByteArray& line, int fields) {
    qsizetype at = 0;
    // Example: with 8 fields, "1 .M N... 100644 100644 100644 h1 h2 a b.txt" gives "a b.txt".
    for (int i = 0; i < fields; ++i) {
        at = line.indexOf(' ', at);
        if (at < 0) return std::nullopt;
        ++at;
    }
    // A line ending right after the last field has no path and is refused.
    if (at >= line.size()) return std::nullopt;
    return line.mid(at);
}

} // namespace

std::optional<std::vector<GitFileEntry>> parsePorcelainV2Z(const QByteArray& output) {
    std::vector<GitFileEntry> entries;
    QList<QByteArray> fields = output.split('\0');
    // -z ends each record with NUL, so the split leaves an empty last piece; empty output thus
    // gives an empty list, not nothing.
    if (!fields.isEmpty() && fields.back().isEmpty()) fields.removeLast();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QByteArray& line = fields[i];
        if (line.startsWith("# ")) continue;
        if (line.size() < 3 || line[1] != ' ') return std::nullopt;
        const char kind = line[0];
        // Untracked files get '?' for both letters; ignored files are dropped.
        if (kind == '?' || kind == '!') {
            if (kind == '?') entries.push_back({line.mid(2), u'?', u'?', {}, {}});
            continue;
        }
        // At least five bytes, so the two letters at 2 and 3 exist.
        if ((kind != '1' && kind != '2' && kind != 'u') || line.size() < 5) return std::nullopt;
        // "1": 8 fields before the path; "2": 9 (the score), and the old path follows; "u": 10.
        const std::optional<QByteArray> path = pathAfter(line, kind == '1' ? 8 : kind == '2' ? 9 : 10);
        if (!path) return std::nullopt;
        GitFileEntry entry{*path, letter(line[2]), letter(line[3]), {}, {}};
        if (kind == '2') {
            // A rename or copy has its old path in the next field, which this consumes; a missing
            // one makes the output malformed.
            if (++i >= fields.size()) return std::nullopt;
            entry.origPath = fields[i];
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

GitStatusTag statusTag(const GitFileEntry& entry) {
    return entry.unknown ? GitStatusTag::unchecked : statusTag(entry.x, entry.y);
}

GitStatusTag statusTag(QChar x, QChar y) {
    static const QString staged = QStringLiteral("MADRC");
    if (x == u'?') return GitStatusTag::newFile;
    // Checked before the staged rules because A and D are staged letters too: without this "AA"
    // would be ready and "DD" readyAndDeleted.
    const bool unmerged = x == u'U' || y == u'U' || (x == u'A' && y == u'A') || (x == u'D' && y == u'D');
    if (unmerged) return GitStatusTag::conflict;
    // A staged change whose file is then gone from the work tree says both: an added file deleted
    // again is no file deleted from the last commit.
    if (staged.contains(x) && y == u'D') return GitStatusTag::readyAndDeleted;
    // " D" is deleted; "D " is stagedDeleted, since "DD" never gets this far.
    if (y == u'D') return GitStatusTag::deleted;
    if (x == u'D') return GitStatusTag::stagedDeleted;
    // T is a type change: "MM" and "AT" are readyAndModified, "M " is ready, and " M" or " T" fall
    // to modified.
    if (staged.contains(x) && (y == u'M' || y == u'T')) return GitStatusTag::readyAndModified;
    if (staged.contains(x)) return GitStatusTag::ready;
    return GitStatusTag::modified;
}

GitStatusTagStyle statusTagStyle(GitStatusTag tag) {
    switch (tag) {
    case GitStatusTag::newFile:
        return {qs(Loc::gitTagNew()), UiRole::secondaryText, UiRole::secondaryText};
    case GitStatusTag::deleted:
        return {qs(Loc::gitTagDeleted()), UiRole::red, UiRole::red};
    case GitStatusTag::stagedDeleted:
        return {qs(Loc::gitTagStagedDeleted()), UiRole::green, UiRole::red};
    case GitStatusTag::conflict:
        return {qs(Loc::gitTagConflict()), UiRole::red, UiRole::red};
    case GitStatusTag::readyAndDeleted:
        return {qs(Loc::gitTagStagedAndDeleted()), UiRole::green, UiRole::red};
    case GitStatusTag::readyAndModified:
        return {qs(Loc::gitTagStagedModified()), UiRole::green, UiRole::orange};
    case GitStatusTag::ready:
        return {qs(Loc::gitTagStaged()), UiRole::green, UiRole::green};
    case GitStatusTag::unchecked:
        return {qs(Loc::gitTagUnchecked()), UiRole::secondaryText, UiRole::orange};
    case GitStatusTag::modified:
        break;
    }
    return {qs(Loc::gitTagModified()), UiRole::orange, UiRole::orange};
}

std::pair<int, int> parseAheadBehind(const QString& answer) {
    // Example: "3\t1" gives 3 and 1, "3" gives 0 and 0, and "x\t2" gives 0 and 2, since each count
    // falls back alone.
    const QStringList pieces = answer.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    if (pieces.size() != 2) return {0, 0};
    bool ok = false;
    int ahead = pieces[0].toInt(&ok);
    if (!ok) ahead = 0;
    int behind = pieces[1].toInt(&ok);
    if (!ok) behind = 0;
    return {ahead, behind};
}

std::optional<BranchHeader> parseBranchHeader(const QByteArray& output) {
    if (!output.startsWith("## ")) return std::nullopt;
    const QString line = QString::fromUtf8(output.left(output.indexOf('\0'))).mid(3);
    BranchHeader header;
    // Detached: an empty branch and no upstream.
    if (line.startsWith(u"HEAD (no branch)")) return header;
    for (const char* fresh : {"No commits yet on ", "Initial commit on "})
        if (line.startsWith(QLatin1String(fresh))) {
            header.branch = line.mid(qsizetype(qstrlen(fresh)));
            return header;
        }
    // "<branch>[...<upstream>][ [ahead N][, ][behind M] | [gone]]"; names hold neither ".." nor blanks.
    const qsizetype dots = line.indexOf(QLatin1String("..."));
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    // Example: "main...origin/main [ahead 2, behind 1]" gives branch main, ahead 2, behind 1; with
    // no "..." the branch ends at the first blank and has no upstream.
    header.branch = line.left(dots >= 0 ? dots : blank >= 0 ? blank : line.size());
    if (dots < 0) return header;
    const QString counts = blank >= 0 ? line.mid(blank + 1) : QString();
    // An upstream that no longer exists counts as none.
    if (counts == u"[gone]") return header;
    header.hasUpstream = true;
    static const QRegularExpression ahead(QStringLiteral("ahead (\\d+)")),
        behind(QStringLiteral("behind (\\d+)"));
    // Each count is found alone, so "[behind 4]" sets only behind.
    if (const QRegularExpressionMatch m = ahead.match(counts); m.hasMatch())
        header.ahead = m.captured(1).toInt();
    if (const QRegularExpressionMatch m = behind.match(counts); m.hasMatch())
        header.behind = m.captured(1).toInt();
    return header;
}
