/*
 * Runs git as a child process and shapes its result for three kinds of caller: output text or
 * nothing, a success flag with text for the user, or the conflicted paths. Every run goes through
 * runGitCommand, which refuses an empty folder and takes the network or the local time limit from
 * the command's network flag.
 */
#include "git/GitRunner.h"

#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/GitPath.h"

#include <QSet>
#include <QStringDecoder>

namespace {

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // Stateless, over the whole buffer: any invalid sequence sets hasError and the text is dropped
    // rather than kept with replacements.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

int timeLimitOf(const GitCommand& command, const GitTimeLimits& limits) {
    return command.network ? limits.networkMs : limits.localMs;
}

} // namespace

ChildRun runGitCommand(const GitCommand& command, const QString& cwd, const GitTimeLimits& limits) {
    if (cwd.isEmpty()) {
        ChildRun none;
        none.launchError = qs(Loc::gitNoFolder());
        return none;
    }
    return runChild(gitExecutablePath(), command.argv, cwd, command.environment,
                    timeLimitOf(command, limits));
}

std::optional<QString> runGit(const GitCommand& command, const QString& cwd, const GitTimeLimits& limits) {
    const ChildRun run = runGitCommand(command, cwd, limits);
    if (!run.succeeded()) return std::nullopt;
    std::optional<QString> text = strictUtf8(run.out);
    if (!text) return std::nullopt;
    while (text->endsWith(QLatin1Char('\n')) || text->endsWith(QLatin1Char('\r'))) text->chop(1);
    return text;
}

GitActionResult runGitAction(const GitCommand& command, const QString& cwd, const GitTimeLimits& limits) {
    return actionResult(runGitCommand(command, cwd, limits), command, limits);
}

GitActionResult actionResult(const ChildRun& run, const GitCommand& command, const GitTimeLimits& limits) {
    if (!run.started) return {false, run.launchError};
    if (run.timedOut)
        return {false, qs(Loc::gitTimedOut(std::to_string((timeLimitOf(command, limits) + 999) / 1000)))};
    if (run.outputCut) return {false, qs(Loc::gitOutputCut(std::to_string(kChildOutputLimit >> 20)))};
    // Text that is not UTF-8 becomes empty here; the exit code alone decides success.
    const QString out = strictUtf8(run.out).value_or(QString()).trimmed();
    const QString err = strictUtf8(run.err).value_or(QString()).trimmed();
    return run.exitCode == 0 ? GitActionResult{true, out} : GitActionResult{false, err};
}

std::optional<QList<QByteArray>> conflictedFiles(const QString& cwd, const GitTimeLimits& limits) {
    const ChildRun run = runGitCommand(gitcmd::unmergedPaths(), cwd, limits);
    if (!run.succeeded()) return std::nullopt;
    // "<mode> <object> <stage>\t<path>", one for each stage of a path.
    QList<QByteArray> paths;
    QSet<QByteArray> seen;
    // Records end with NUL and a path comes once per stage; `seen` keeps its first, in git's
    // order. The empty last piece has no tab and is skipped, and the path is everything after the
    // first tab.
    for (const QByteArray& piece : run.out.split('\0')) {
        const qsizetype tab = piece.indexOf('\t');
        if (tab < 0) continue;
        const QByteArray path = piece.mid(tab + 1);
        if (!seen.contains(path)) {
            seen.insert(path);
            paths << path;
        }
    }
    return paths;
}
