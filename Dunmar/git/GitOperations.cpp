#include "git/GitOperations.h"

#include "git/GitReader.h"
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
    // When that cannot be told, nothing is staged: a conflict would be saved markers and all.
    const std::optional<QList<QByteArray>> unmerged = conflictedFiles(topLevel, limits);
    if (!unmerged) return {{[] { return Loc::gitStateUnreadable("git ls-files --unmerged"); }, false}};
    if (!unmerged->isEmpty())
        return {{[names = namesForMessage(*unmerged).toStdString()] {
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
    QString notWritten;
    const std::optional<QString> messageFile =
        scratch.writeFile(QStringLiteral("message"), message.toUtf8(), &notWritten);
    if (!messageFile) return {{gitError(notWritten), false}};
    const GitActionResult committed =
        runGitAction(scratch.use(gitcmd::commit(*messageFile)), topLevel, limits);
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

// Read by the repository reader, not git: the question comes before the user has agreed to
// anything, and git's walk through the history would start a partial clone's lazy fetch, which runs
// what the repository's configuration names.
UndoQuestion askUndo(const GitPress& press) {
    UndoQuestion question;
    const gitreader::ReaderRun run = gitreader::look(gitreader::Look::uploaded, press.topLevel, press.limits);
    if (!run.answer) {
        question.error = run.error;
        return question;
    }
    // Whether it was uploaded cannot be told: the question is not asked without that warning.
    if (!run.answer->uploadedError.isEmpty()) {
        question.error = run.answer->uploadedError;
        return question;
    }
    question.commit = run.answer->headCommit;
    question.uploadedTo = run.answer->uploadedTo;
    return question;
}

GitOutcome undoCommit(const GitPress& press, const QString& commit) {
    const UndoQuestion now = askUndo(press);
    if (!now.commit && !now.error.isEmpty()) return {LocText(now.error), false};
    if (now.commit != commit) return {Loc::gitHeadChanged, false};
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
