/*
 * Runs one read of a folder's repository through a kept reader process. `look` leases a reader for
 * the folder, sends it a command named after the kind of look, and turns the outcome into either a
 * parsed answer or a localised error. It then hands the lease back together with any answer.
 */
#include "git/GitReader.h"

#include "git/ChildProcess.h"
#include "git/KeptReaders.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/NativePath.h"

#include <QFile>

namespace gitreader {

namespace {

// Anything that is not snapshot, remotes or diff, including `uploaded`, falls through to the final
// return.
QByteArray commandOf(Look what) {
    switch (what) {
    case Look::snapshot:
        return QByteArrayLiteral("snapshot");
    case Look::remotes:
        return QByteArrayLiteral("remotes");
    case Look::diff:
        return QByteArrayLiteral("diff");
    case Look::uploaded:
        break;
    }
    return QByteArrayLiteral("uploaded");
}

} // namespace

ReaderRun look(Look what, const QString& cwd, const GitTimeLimits& limits, const QByteArray& path) {
    ReaderRun run;
    // No folder means no reader is taken and no request is sent.
    if (cwd.isEmpty()) {
        run.error = qs(Loc::gitNoFolder());
        return run;
    }
    std::optional<keptreaders::Lease> lease = keptreaders::take(cwd, run.error);
    if (!lease) return run;
    // Only a diff sends `path`; every other look sends an empty path.
    const ReaderProcess::Exchange exchange = lease->process->ask(
        readerRequest(commandOf(what), nativepath::encode(cwd), what == Look::diff ? path : QByteArray()),
        limits.localMs);
    switch (exchange.outcome) {
    case ReaderProcess::Outcome::answered:
        run.answer = parseReaderAnswer(exchange.answer);
        if (!run.answer) run.error = qs(Loc::gitReaderFailed());
        break;
    case ReaderProcess::Outcome::timedOut:
        // The limit is rounded up to whole seconds: 1500 ms reads as "2".
        run.error = qs(Loc::gitReadTimedOut(std::to_string((limits.localMs + 999) / 1000)));
        break;
    case ReaderProcess::Outcome::tooLong:
        run.error = qs(Loc::gitReadOutputCut(std::to_string(kChildOutputLimit >> 20)));
        break;
    case ReaderProcess::Outcome::ended:
        run.error = qs(Loc::gitReaderFailed());
        break;
    }
    // The lease goes back even after a failure, with a null answer in that case.
    keptreaders::giveBack(std::move(*lease), run.answer ? &*run.answer : nullptr);
    return run;
}

} // namespace gitreader
