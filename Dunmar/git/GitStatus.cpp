#include "git/GitStatus.h"

#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QRegularExpression>
#include <QStringList>

std::vector<GitFileEntry> parsePorcelainZ(const QByteArray& output) {
    std::vector<GitFileEntry> entries;
    const QList<QByteArray> fields = output.split('\0');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QByteArray& field = fields[i];
        if (field.size() < 4 || field[2] != ' ' || field.startsWith("## ")) continue;
        const QChar x = QLatin1Char(field[0]);
        const QChar y = QLatin1Char(field[1]);
        entries.push_back({QString::fromUtf8(field.mid(3)), x, y});
        if (x == u'R' || x == u'C' || y == u'R' || y == u'C') ++i; // the name it had before
    }
    return entries;
}

GitStatusTag statusTag(QChar x, QChar y) {
    static const QString staged = QStringLiteral("MADRC");
    if (x == u'?') return GitStatusTag::newFile;
    const bool unmerged = x == u'U' || y == u'U' || (x == u'A' && y == u'A') || (x == u'D' && y == u'D');
    if (unmerged) return GitStatusTag::conflict;
    if (y == u'D') return GitStatusTag::deleted;
    if (x == u'D') return GitStatusTag::stagedDeleted;
    if (staged.contains(x) && (y == u'M' || y == u'D')) return GitStatusTag::readyAndModified;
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
    case GitStatusTag::readyAndModified:
        return {qs(Loc::gitTagStagedModified()), UiRole::green, UiRole::orange};
    case GitStatusTag::ready:
        return {qs(Loc::gitTagStaged()), UiRole::green, UiRole::green};
    case GitStatusTag::modified:
        break;
    }
    return {qs(Loc::gitTagModified()), UiRole::orange, UiRole::orange};
}

std::pair<int, int> parseAheadBehind(const QString& answer) {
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
    if (line.startsWith(u"HEAD (no branch)")) return header;
    for (const char* fresh : {"No commits yet on ", "Initial commit on "})
        if (line.startsWith(QLatin1String(fresh))) {
            header.branch = line.mid(qsizetype(qstrlen(fresh)));
            return header;
        }
    // "<branch>[...<upstream>][ [ahead N][, ][behind M] | [gone]]"; names hold neither ".." nor blanks.
    const qsizetype dots = line.indexOf(QLatin1String("..."));
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    header.branch = line.left(dots >= 0 ? dots : blank >= 0 ? blank : line.size());
    if (dots < 0) return header;
    const QString counts = blank >= 0 ? line.mid(blank + 1) : QString();
    if (counts == u"[gone]") return header;
    header.hasUpstream = true;
    static const QRegularExpression ahead(QStringLiteral("ahead (\\d+)")),
        behind(QStringLiteral("behind (\\d+)"));
    if (const QRegularExpressionMatch m = ahead.match(counts); m.hasMatch())
        header.ahead = m.captured(1).toInt();
    if (const QRegularExpressionMatch m = behind.match(counts); m.hasMatch())
        header.behind = m.captured(1).toInt();
    return header;
}
