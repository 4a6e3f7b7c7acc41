#include "git/GitOperations.h"

#include "git/GitRowText.h"
#include "git/ScratchIndex.h"
#include "localisation/Loc.h"

#include <QFile>
#include <sys/stat.h>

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

SaveOutcome saveAll(const GitPress& press, const QString& message) {
    const QString& topLevel = press.topLevel;
    const GitTimeLimits& limits = press.limits;
    // "add -A" would mark every conflicted file resolved, markers and all, and the commit would
    // record them: the user resolves them first.
    const QStringList unmerged = conflictedFiles(topLevel, limits);
    if (!unmerged.isEmpty())
        return {{[names = namesForMessage(unmerged).toStdString()] {
                     return Loc::gitResolveConflictsFirst(names);
                 },
                 false}};
    // The copy of the index would commit past a lock that git honours for the real one, and the
    // real index could then not follow the commit: a held lock stops the save before it begins.
    const QByteArray lock = press.repository.indexFile + ".lock";
    struct stat st;
    if (::lstat(lock.constData(), &st) == 0)
        return {
            {[path = QFile::decodeName(lock).toStdString()] { return Loc::gitIndexLocked(path); }, false}};

    const ScratchIndex scratch(press.repository.indexFile);
    if (!scratch.ok()) return {{gitError(scratch.error()), false}};
    const GitActionResult added = runGitAction(scratch.use(gitcmd::addAll()), topLevel, limits);
    if (!added.success) return {{gitError(added.output), false}};
    const GitActionResult committed = runGitAction(scratch.use(gitcmd::commit(message)), topLevel, limits);
    if (!committed.success) return {{gitError(committed.output), false}, false, true};
    // The commit holds everything; the user's index follows it, by git's own locking.
    const GitActionResult synced = runGitAction(gitcmd::indexToHead(), topLevel, limits);
    if (!synced.success)
        return {{[message = message.toStdString(), error = synced.output.toStdString()] {
                     return Loc::gitSavedIndexStale(message, error);
                 },
                 true},
                true};
    return {
        {[message = message.toStdString()] { return Loc::textWithDetail(Loc::savedMsg(), message); }, true},
        true};
}

UndoQuestion askUndo(const GitPress& press) {
    UndoQuestion question;
    const ChildRun head = runGitCommand(gitcmd::headCommit(), press.topLevel, press.limits);
    const QString id = QString::fromLatin1(head.out).trimmed();
    if (!head.succeeded() || id.isEmpty()) {
        question.error = QString::fromUtf8(head.err).trimmed();
        return question;
    }
    const ChildRun holding = runGitCommand(gitcmd::remoteBranchHolding(id), press.topLevel, press.limits);
    if (!holding.succeeded()) {
        // Whether it was uploaded cannot be told: the question is not asked without that warning.
        question.error = QString::fromUtf8(holding.err).trimmed();
        return question;
    }
    question.commit = id;
    for (const QByteArray& line : holding.out.split('\n'))
        if (line.startsWith('|') && line.size() > 1) {
            question.uploadedTo = QString::fromUtf8(line.mid(1));
            break;
        }
    return question;
}

GitOutcome undoCommit(const GitPress& press, const QString& commit) {
    const ChildRun head = runGitCommand(gitcmd::headCommit(), press.topLevel, press.limits);
    if (!head.succeeded() || QString::fromLatin1(head.out).trimmed() != commit)
        return {Loc::gitHeadChanged, false};
    const GitActionResult r = runGitAction(gitcmd::undoCommit(commit), press.topLevel, press.limits);
    if (r.success) return {Loc::gitCommitUndone, true};
    return {r.output.isEmpty() ? LocText(Loc::gitUndoFailed) : LocText(r.output), false};
}

GitOutcome upload(const GitPress& press, const QString& remote, const QString& branch,
                  const QString& upstreamBranch) {
    const GitActionResult r =
        runGitAction(gitcmd::push(remote, branch, upstreamBranch), press.topLevel, press.limits);
    return r.success ? GitOutcome{Loc::uploaded, true} : GitOutcome{gitError(r.output), false};
}

GitActionResult publishToNewRemote(const GitPress& press, const QString& url, const QString& branch) {
    const QString origin = QStringLiteral("origin");
    if (!runGitAction(gitcmd::addRemote(origin, url), press.topLevel, press.limits).success)
        runGitAction(gitcmd::setRemoteUrl(origin, url), press.topLevel, press.limits);
    return runGitAction(gitcmd::push(origin, branch, QString()), press.topLevel, press.limits);
}
