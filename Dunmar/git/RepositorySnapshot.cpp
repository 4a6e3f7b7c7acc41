/*
 * Builds a RepositorySnapshot from one snapshot look of the reader. With no answer at all, the
 * snapshot is marked unreadable and failed. Kinds other than a work tree keep only the kind and
 * its detail. A work tree copies the answer's fields, shortens the upstream branch and parses the
 * status, inserting paths the reader could not tell into git's list. fetchRemote is separate and
 * runs git itself.
 */
#include "git/RepositorySnapshot.h"

#include "git/GitReader.h"
#include "git/GitRowText.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The paths the reader could not tell join git's list in its order: among the tracked paths, by
// path, before the untracked ones.
void withUnknown(std::vector<GitFileEntry>& entries, const std::vector<ReaderAnswer::Unknown>& unknown) {
    // Inserted one at a time before the first untracked entry or the first greater path: with a, c
    // and ?x, an unknown b lands before c. An x of '.' becomes a space, and y is always a space.
    for (const ReaderAnswer::Unknown& u : unknown) {
        GitFileEntry entry{u.path, u.x == '.' ? QChar(u' ') : QLatin1Char(u.x), u' ', {}, u.why};
        const auto at = std::find_if(entries.begin(), entries.end(),
                                     [&](const GitFileEntry& e) { return e.x == u'?' || e.path > u.path; });
        entries.insert(at, std::move(entry));
    }
}

// Why a file of git's own could not be read, in the interface's words.
QString refusedText(const ReaderAnswer::Refused& refused) {
    const std::string path = displayPath(refused.path).toStdString();
    if (refused.why == "fifo") return qs(Loc::gitOwnFileFifo(path));
    if (refused.why == "socket") return qs(Loc::gitOwnFileSocket(path));
    if (refused.why == "device") return qs(Loc::gitOwnFileDevice(path));
    if (refused.why == "folder") return qs(Loc::gitOwnFileFolder(path));
    if (refused.why == "other") return qs(Loc::gitOwnFileNotAFile(path));
    if (refused.why == "denied") return qs(Loc::gitOwnFileDenied(path));
    // Any other reason is the system's own words, passed through.
    return qs(Loc::gitOwnFileUnreadable(path, refused.why.toStdString()));
}

} // namespace

QString RepositorySnapshot::pushRemote() const {
    // A remote of "." is git's word for the local repository, so it is skipped.
    if (!upstreamRemote.isEmpty() && upstreamRemote != u".") return upstreamRemote;
    if (remotes.contains(QStringLiteral("origin"))) return QStringLiteral("origin");
    // Remotes "fork" and "mirror" without "origin" give an empty result.
    return remotes.size() == 1 ? remotes.front() : QString();
}

RepositorySnapshot takeRepositorySnapshot(const QString& cwd, const GitTimeLimits& limits) {
    RepositorySnapshot snap;
    snap.cwd = cwd;
    snap.projectName = QFileInfo(cwd).fileName();
    const gitreader::ReaderRun run = gitreader::look(gitreader::Look::snapshot, cwd, limits);
    if (!run.answer) {
        // Not knowing is not "no repository": no tracking is offered on a guess.
        snap.lookFailed = true;
        snap.kind = RepoKind::unreadable;
        snap.kindDetail = run.error;
        snap.statusFailed = true;
        snap.statusError = run.error;
        return snap;
    }
    const ReaderAnswer& a = *run.answer;
    snap.kind = a.kind;
    snap.kindDetail = a.refused ? refusedText(*a.refused) : a.detail;
    // Never "not shown:" with nothing after it.
    if (snap.kind == RepoKind::unreadable && snap.kindDetail.trimmed().isEmpty())
        snap.kindDetail = qs(Loc::gitUnknownError());
    // Every kind but a work tree stops here, with isRepo false and no top level.
    if (a.kind != RepoKind::workTree) return snap;
    snap.isRepo = true;
    snap.topLevel = a.topLevel;
    snap.gitDir = a.gitDir;
    snap.commonDir = a.commonDir;
    snap.head = a.head;
    snap.branch = a.head == HeadKind::detached ? QString() : a.branch;
    snap.headId = a.headId;
    snap.operation = a.operation;
    snap.promisor = a.promisor;
    for (const auto& [name, url] : a.remotes) snap.remotes << name;
    snap.hasRemote = !snap.remotes.isEmpty();
    if (a.hasConfiguredUpstream) {
        snap.upstreamRemote = a.upstreamRemote;
        snap.upstreamBranch = a.upstreamMerge;
        // Strips the 11 characters of "refs/heads/": "refs/heads/main" becomes "main"; other
        // references are kept whole.
        if (snap.upstreamBranch.startsWith(QLatin1String("refs/heads/"))) snap.upstreamBranch.remove(0, 11);
    }
    if (a.counts) {
        // Only counts from the reader set hasUpstream, even when an upstream is configured.
        snap.hasUpstream = true;
        std::tie(snap.ahead, snap.behind) = *a.counts;
    }
    snap.lastCommit = a.lastCommit;
    std::optional<std::vector<GitFileEntry>> entries;
    if (a.status && (entries = parsePorcelainV2Z(*a.status))) {
        withUnknown(*entries, a.unknown);
        snap.entries = std::move(*entries);
    } else if (a.status) {
        snap.statusFailed = true;
        snap.statusUnreadable = true;
        snap.statusError = qs(Loc::gitReaderFailed());
    } else {
        // No status at all: the reader's own error, or a generic one when it gave none.
        snap.statusFailed = true;
        snap.statusUnreadable = true;
        snap.statusError = a.statusError.trimmed().isEmpty() ? qs(Loc::gitUnknownError()) : a.statusError;
    }
    return snap;
}

bool fetchRemote(const QString& topLevel, const QString& remote, const GitTimeLimits& limits) {
    // No remote means no git run and a false result.
    if (remote.isEmpty()) return false;
    return runGitCommand(gitcmd::backgroundFetch(remote), topLevel, limits).succeeded();
}
