#include "platform/FetchData.h"

#include "localisation/Loc.h"
#include "platform/BoundedBuffer.h"
#include "platform/NetworkBackend.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Seconds as the messages give them: "0.3", "120".
std::string seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0).toStdString();
}

QString cutMessage(const FetchAnswer& answer, const FetchLimits& limits) {
    switch (answer.cut) {
    case FetchCut::tooLarge:
        return text(Loc::netAnswerTooLarge(byteCountText(limits.maxBytes).toStdString()));
    case FetchCut::tooSlow:
        return text(Loc::netAnswerTooSlow(seconds(limits.totalMs)));
    case FetchCut::stalled:
        return text(Loc::netStalled(seconds(answer.transferTimeoutMs)));
    case FetchCut::redirectRefused:
        return text(Loc::netRedirectRefused(answer.refusedTarget.toStdString()));
    case FetchCut::none:
        break;
    }
    return {};
}

} // namespace

void fetchData(const HttpRequest& request, QObject* context, std::function<void(FetchResult)> done,
               FetchOptions options) {
    const LoadedModule<NetworkBackend>& module = networkModule();
    NetworkBackend* backend = module.backend;
    if (!backend) {
        // Later, as every answer comes, and only while its owner is there; worded as what it is,
        // never as a network that is down.
        QObject* receiver = context ? context : QCoreApplication::instance();
        QTimer::singleShot(0, receiver, [done = std::move(done), fault = *module.fault] {
            FetchResult failed;
            failed.error =
                FetchError{fetcherror::kModuleUnavailable, text(Loc::netUnavailable(fault.text()))};
            if (done) done(std::move(failed));
        });
        return;
    }
    const FetchLimits limits = options.limits;
    backend->fetch(request, std::move(options), context,
                   [limits, done = std::move(done)](FetchAnswer answer) {
                       if (answer.cut != FetchCut::none) {
                           if (!answer.result.error) answer.result.error = FetchError{};
                           answer.result.error->message = cutMessage(answer, limits);
                           answer.result.error->cutOff = true;
                           answer.result.data.clear();
                       }
                       if (done) done(std::move(answer.result));
                   });
}
