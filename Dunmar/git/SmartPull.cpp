#include "git/SmartPull.h"

#include "git/GitRowText.h"
#include "localisation/Loc.h"

#include <QDeadlineTimer>

namespace {

// Undoes what a failed pull began. True when git's files say that nothing is under way after it.
bool rollBack(const QString& cwd, const GitTimeLimits& limits) {
    const RepositoryAtPress after = readRepositoryAtPress(cwd, limits);
    if (!after.readable) return false;
    switch (after.inProgress) {
    case GitInProgress::none:
        return true;
    case GitInProgress::merge:
        runGitAction(gitcmd::abortMerge(), cwd, limits);
        break;
    case GitInProgress::rebase:
        runGitAction(gitcmd::abortRebase(), cwd, limits);
        break;
    default:
        return false; // nothing a pull starts
    }
    const RepositoryAtPress again = readRepositoryAtPress(cwd, limits);
    return again.readable && again.inProgress == GitInProgress::none;
}

} // namespace

GitOutcome smartPull(const GitPress& press, const std::function<void(UpdateStage)>& onStage) {
    const QString& cwd = press.topLevel;
    const GitTimeLimits& limits = press.limits;
    const auto stage = [&](UpdateStage s) {
        if (onStage) onStage(s);
    };
    const auto succeeds = [&](const GitCommand& c) { return runGitAction(c, cwd, limits).success; };
    const auto stashTip = [&] { return runGit(gitcmd::stashTip(), cwd, limits); };
    // What was staged is staged again. When that cannot be (the staged change no longer applies to
    // the index), git stops before touching anything, and the changes come back unstaged.
    const auto popStash = [&] {
        if (succeeds(gitcmd::stashPopKeepingIndex())) return true;
        const bool untouched =
            runGit(gitcmd::trackedChanges(), cwd, limits).value_or(QStringLiteral("?")).isEmpty();
        return untouched && succeeds(gitcmd::stashPop());
    };
    // The remote's share of the update: one limit for the fetch and the pull together. The local
    // steps around them (stash, pop, roll-back) keep their own limits, so that the user's changes
    // are always put back, also after the remote's time is up.
    const QDeadlineTimer remoteTime(limits.networkMs);
    const auto withRemoteTimeLeft = [&] {
        GitTimeLimits left = limits;
        left.networkMs = int(std::max<qint64>(remoteTime.remainingTime(), 0));
        return left;
    };
    const std::string seconds = std::to_string((limits.networkMs + 999) / 1000);
    const GitOutcome timedOut{[seconds] { return Loc::smartPullTimedOut(seconds); }, false};

    stage(UpdateStage::fetching);
    // A fetch that fails for another reason (no upstream, a refused name) leaves the pull to say why.
    if (runGitCommand(gitcmd::fetch(), cwd, withRemoteTimeLeft()).timedOut || remoteTime.hasExpired())
        return timedOut;
    const bool dirty = !runGit(gitcmd::localChanges(), cwd, limits).value_or(QString()).isEmpty();

    // Only a stash this pull made is popped again. "stash push" succeeds without stashing anything
    // when only untracked files changed, and popping then would take the user's own stash.
    bool stashed = false;
    if (dirty) {
        const std::optional<QString> before = stashTip();
        if (!succeeds(gitcmd::stashPush(QStringLiteral("Dunmar auto-stash before pull"))))
            return {Loc::smartPullStashError, false};
        const std::optional<QString> after = stashTip();
        stashed = after && after != before;
        if (stashed) stage(UpdateStage::changesAside);
    }

    const bool strategyChosen = runGit(gitcmd::pullStrategy(), cwd, limits).has_value();
    const GitTimeLimits pullLimits = withRemoteTimeLeft();
    const ChildRun pull = runGitCommand(gitcmd::pull(strategyChosen), cwd, pullLimits);
    const GitActionResult pulled = actionResult(pull, gitcmd::pull(strategyChosen), pullLimits);
    if (stashed) stage(UpdateStage::puttingBack);
    if (pulled.success) {
        if (stashed && !popStash()) return {Loc::smartPullStashFailed, true};
        return {Loc::updated, true};
    }

    const QList<QByteArray> conflicts = conflictedFiles(cwd, limits).value_or(QList<QByteArray>());
    // Half a merge or rebase left as it is keeps the stash too: popping into it would mix the
    // user's changes with the pull's.
    if (!rollBack(cwd, limits)) return {Loc::smartPullNotRolledBack, false};
    if (stashed && !popStash()) return {Loc::smartPullStashKept, false};
    if (pull.timedOut) return timedOut;
    if (conflicts.isEmpty())
        return {[detail = pulled.output.toStdString()] { return Loc::gitErrorPrefixed(detail); }, false};
    return {[names = namesForMessage(conflicts).toStdString()] { return Loc::smartPullConflict(names); },
            false};
}
