#include "git/RepositorySnapshot.h"

#include "git/GitReader.h"

#include <QFileInfo>

QString RepositorySnapshot::pushRemote() const {
    if (!upstreamRemote.isEmpty() && upstreamRemote != u".") return upstreamRemote;
    if (remotes.contains(QStringLiteral("origin"))) return QStringLiteral("origin");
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
    snap.kindDetail = a.detail;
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
        if (snap.upstreamBranch.startsWith(QLatin1String("refs/heads/"))) snap.upstreamBranch.remove(0, 11);
    }
    if (a.counts) {
        snap.hasUpstream = true;
        std::tie(snap.ahead, snap.behind) = *a.counts;
    }
    snap.lastCommit = a.lastCommit;
    if (a.status) {
        snap.entries = parsePorcelainZ(*a.status);
    } else {
        snap.statusFailed = true;
        snap.statusUnreadable = true;
        snap.statusError = a.statusError;
    }
    return snap;
}

bool fetchRemote(const QString& topLevel, const QString& remote, const GitTimeLimits& limits) {
    if (remote.isEmpty()) return false;
    return runGitCommand(gitcmd::backgroundFetch(remote), topLevel, limits).succeeded();
}
