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
    for (const auto& [field, value] : headers)
        if (field.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

void fetchData(const HttpRequest& request, QObject* context, std::function<void(FetchResult)> done,
               FetchOptions options) {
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
        if (!isPlainHeader(name, value))
            return refuse(FetchError{fetcherror::kHeaderRefused, text(Loc::netHeaderRefused())});
    const LoadedModule<NetworkBackend>& module = networkModule();
    NetworkBackend* backend = module.backend;
    // Worded as what it is, never as a network that is down.
    if (!backend)
        return refuse(
            FetchError{fetcherror::kModuleUnavailable, text(Loc::netUnavailable(module.fault->text()))});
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
