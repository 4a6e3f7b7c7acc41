/*
 * Checks a request's headers and hands it to the loaded network backend. Refusals and limit cuts
 * become a FetchError inside the FetchResult that goes to `done`. A refusal made before the
 * backend is reached is posted through a zero-delay timer, so `done` runs after fetchData returns,
 * just as it does for backend answers.
 */
#include "platform/FetchData.h"

#include "platform/NetworkBackend.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// The limit an answer passed, as the error carries it.
qint64 limitPassed(const FetchAnswer& answer, const FetchLimits& limits) {
    // Maps each cut to the number of the limit it passed. A refused redirect or no cut gives 0.
    switch (answer.cut) {
    case FetchCut::tooLarge:
        return limits.maxBytes;
    case FetchCut::tooSlow:
        return limits.totalMs;
    case FetchCut::stalled:
        return answer.transferTimeoutMs;
    case FetchCut::redirectRefused:
    case FetchCut::none:
        break;
    }
    return 0;
}

} // namespace

// A name must be token characters: printable ASCII from 0x21 to 0x7E without the separators. A
// value may hold any byte except control characters other than tab, and DEL. Bytes from 0x80 up
// pass, while a CR or LF, which would end the header line, is refused.
bool isPlainHeader(const QByteArray& name, const QByteArray& value) {
    static const QByteArray separators("()<>@,;:\\\"/[]?={}");
    if (name.isEmpty()) return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || separators.contains(c)) return false;
    }
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7F) return false;
    }
    return true;
}

QByteArray FetchResult::header(const QByteArray& name) const {
    // Gives the value of the first name that matches without regard to case. An absent header
    // reads the same as an empty value.
    for (const auto& [field, value] : headers)
        if (field.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

void fetchData(const HttpRequest& request, QObject* context, std::function<void(FetchResult)> done,
               FetchOptions options) {
    // `done` is captured by reference and moved into the timer, so refuse must run at most once.
    // Each call site returns right after calling it.
    const auto refuse = [&](FetchError error) {
        // Later, as every answer comes, and only while its owner is there.
        QObject* receiver = context ? context : QCoreApplication::instance();
        QTimer::singleShot(0, receiver, [done = std::move(done), error = std::move(error)] {
            FetchResult failed;
            failed.error = error;
            if (done) done(std::move(failed));
        });
    };
    for (const auto& [name, value] : request.headers)
        if (!isPlainHeader(name, value)) return refuse(FetchError{fetcherror::kHeaderRefused});
    const LoadedModule<NetworkBackend>& module = networkModule();
    NetworkBackend* backend = module.backend;
    // Worded as what it is, never as a network that is down.
    if (!backend) {
        FetchError unavailable{fetcherror::kModuleUnavailable};
        unavailable.moduleFault = module.fault;
        return refuse(std::move(unavailable));
    }
    // The limits are copied before `options` is moved into the backend, because the answer needs
    // them to fill error.limit.
    const FetchLimits limits = options.limits;
    backend->fetch(request, std::move(options), context,
                   [limits, done = std::move(done)](FetchAnswer answer) {
                       // On a cut, any partial data and the network's own text are dropped. An
                       // error is created if there is none, so the caller sees only the cut, the
                       // limit passed and the refused target.
                       if (answer.cut != FetchCut::none) {
                           if (!answer.result.error) answer.result.error = FetchError{};
                           FetchError& error = *answer.result.error;
                           error.networkText.clear();
                           error.cut = answer.cut;
                           error.limit = limitPassed(answer, limits);
                           error.refusedTarget = answer.refusedTarget;
                           answer.result.data.clear();
                       }
                       if (done) done(std::move(answer.result));
                   });
}
