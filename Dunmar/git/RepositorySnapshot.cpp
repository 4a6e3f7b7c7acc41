#include "git/RepositorySnapshot.h"

#include "git/GitConfig.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QFileInfo>

namespace {

QString firstLine(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes).trimmed();
    return text.section(QLatin1Char('\n'), 0, 0);
}

// Why a status gave no answer, in a line.
QString statusError(const ChildRun& status, const GitTimeLimits& limits) {
    if (!status.started) return status.launchError;
    if (status.timedOut)
        return qs(Loc::gitStatusTimedOut(std::to_string(limits.localMs / 1000)));
    if (status.outputCut) return qs(Loc::gitStatusOutputCut(std::to_string(kChildOutputLimit >> 20)));
    return firstLine(status.err);
}

} // namespace

QString RepositorySnapshot::pushRemote() const {
    if (!upstreamRemote.isEmpty() && upstreamRemote != u".") return upstreamRemote;
    if (remotes.contains(QStringLiteral("origin"))) return QStringLiteral("origin");
    return remotes.size() == 1 ? remotes.front() : QString();
}

RepositorySnapshot takeRepositorySnapshot(const QString& cwd, const GitTimeLimits& limits) {
    RepositorySnapshot snap;
    snap.cwd = cwd;
    snap.projectName = QFileInfo(cwd).fileName();
    const std::optional<QString> dirs = runGit(gitcmd::repositoryFolders(), cwd, limits);
    const QStringList lines = dirs ? dirs->split(QLatin1Char('\n')) : QStringList();
    if (lines.size() != 3) return snap;
    snap.isRepo = true;
    snap.topLevel = lines[0];
    snap.gitDir = lines[1];
    snap.commonDir = lines[2];

    // The status first: it is what the panel is opened for.
    // Read as bytes: one file name that is not UTF-8 must not blank the whole list.
    const RepositoryConfig repoConfig = readRepositoryConfig(cwd, limits);
    const ChildRun status = runGitCommand(gitcmd::status(repoConfig.filterDrivers), cwd, limits);
    std::optional<BranchHeader> header;
    if (status.succeeded()) {
        snap.entries = parsePorcelainZ(status.out);
        header = parseBranchHeader(status.out);
    } else {
        snap.statusFailed = true;
        snap.statusError = statusError(status, limits);
    }
    snap.filterDrivers = repoConfig.filterDrivers;
    snap.remotes = repoConfig.remotes;
    snap.hasRemote = !snap.remotes.isEmpty();
    if (header) {
        // git itself says whether there is an upstream to count against, whichever remote it is on.
        snap.branch = header->branch;
        snap.hasUpstream = header->hasUpstream;
        snap.ahead = header->ahead;
        snap.behind = header->behind;
    } else {
        snap.branch = runGit(gitcmd::currentBranch(), cwd, limits).value_or(QStringLiteral("main"));
        if (const auto counts = runGit(gitcmd::aheadBehind(), cwd, limits)) {
            snap.hasUpstream = true;
            std::tie(snap.ahead, snap.behind) = parseAheadBehind(*counts);
        }
    }
    snap.upstreamRemote = repoConfig.branchRemote.value(snap.branch);
    snap.upstreamBranch = repoConfig.branchMerge.value(snap.branch);
    if (snap.upstreamBranch.startsWith(QLatin1String("refs/heads/"))) snap.upstreamBranch.remove(0, 11);
    snap.lastCommit = runGit(gitcmd::lastCommit(), cwd, limits);
    return snap;
}

RepositorySnapshot takeStatusAgain(const RepositorySnapshot& previous, const GitTimeLimits& limits) {
    RepositorySnapshot snap = previous;
    snap.statusFailed = false;
    snap.statusError.clear();
    const ChildRun status = runGitCommand(gitcmd::status(previous.filterDrivers), previous.cwd, limits);
    if (!status.succeeded()) {
        snap.statusFailed = true;
        snap.statusError = statusError(status, limits);
        return snap;
    }
    snap.entries = parsePorcelainZ(status.out);
    if (const std::optional<BranchHeader> header = parseBranchHeader(status.out)) {
        snap.branch = header->branch;
        snap.hasUpstream = header->hasUpstream;
        snap.ahead = header->ahead;
        snap.behind = header->behind;
    }
    return snap;
}

bool fetchRemote(const QString& topLevel, const QString& remote, const GitTimeLimits& limits) {
    if (remote.isEmpty()) return false;
    return runGitCommand(gitcmd::backgroundFetch(remote), topLevel, limits).succeeded();
}
