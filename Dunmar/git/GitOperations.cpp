#include "git/GitOperations.h"

#include "git/GitRowText.h"
#include "localisation/Loc.h"

namespace {

// git's own words after the interface's "Error:".
LocText gitError(const QString& output) {
    return [detail = output.toStdString()] { return Loc::gitErrorPrefixed(detail); };
}

} // namespace

GitOutcome initRepository(const QString& folder, const GitTimeLimits& limits) {
    const GitActionResult r = runGitAction(gitcmd::init(), folder, limits);
    return {r.success ? LocText() : gitError(r.output), r.success};
}

SaveOutcome saveAll(const QString& topLevel, const QString& message, const GitTimeLimits& limits) {
    // "add -A" would mark every conflicted file resolved, markers and all, and the commit would
    // record them: the user resolves them first.
    const QStringList unmerged = conflictedFiles(topLevel, limits);
    if (!unmerged.isEmpty())
        return {{[names = namesForMessage(unmerged).toStdString()] {
                     return Loc::gitResolveConflictsFirst(names);
                 },
                 false}};
    const GitActionResult added = runGitAction(gitcmd::addAll(), topLevel, limits);
    if (!added.success) return {{gitError(added.output), false}};
    const GitActionResult committed = runGitAction(gitcmd::commit(message), topLevel, limits);
    if (!committed.success) return {{gitError(committed.output), false}, false, true};
    return {
        {[message = message.toStdString()] { return Loc::textWithDetail(Loc::savedMsg(), message); }, true},
        true};
}

GitOutcome undoLastCommit(const QString& topLevel, const GitTimeLimits& limits) {
    const GitActionResult r = runGitAction(gitcmd::undoLastCommit(), topLevel, limits);
    if (r.success) return {Loc::gitCommitUndone, true};
    return {r.output.isEmpty() ? LocText(Loc::gitUndoFailed) : LocText(r.output), false};
}

GitOutcome upload(const QString& topLevel, const QString& remote, const QString& branch,
                  const QString& upstreamBranch, const GitTimeLimits& limits) {
    const GitActionResult r = runGitAction(gitcmd::push(remote, branch, upstreamBranch), topLevel, limits);
    return r.success ? GitOutcome{Loc::uploaded, true} : GitOutcome{gitError(r.output), false};
}

GitActionResult publishToNewRemote(const QString& topLevel, const QString& url, const QString& branch,
                                   const GitTimeLimits& limits) {
    const QString origin = QStringLiteral("origin");
    if (!runGitAction(gitcmd::addRemote(origin, url), topLevel, limits).success)
        runGitAction(gitcmd::setRemoteUrl(origin, url), topLevel, limits);
    return runGitAction(gitcmd::push(origin, branch, QString()), topLevel, limits);
}
