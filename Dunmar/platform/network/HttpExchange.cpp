/*
 * Turns an HttpRequest into a Qt request, sends it through the given manager and delivers exactly
 * one FetchAnswer at most. The reply is wrapped in a BoundedReply before any other receiver
 * connects, so that watcher's limits, time-out and redirect refusal are settled when the finished
 * handler reads them. The reply can end in three ways: it finishes, its context is destroyed, or
 * it is destroyed with its manager. A shared Delivery guard lets whichever comes first decide the
 * outcome and turns the others into no-ops.
 */
#include "platform/network/HttpExchange.h"

#include "platform/network/BoundedReply.h"
#include "platform/network/TrustedSsl.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

bool isTransportFailure(QNetworkReply::NetworkError error, bool httpResponseReceived) {
    if (error == QNetworkReply::NoError) return false;
    // Qt turns 4xx statuses into the 2xx "content" codes and 5xx statuses into the 4xx "server"
    // codes; when a response came with them, the server did answer and its body is the result.
    const int code = static_cast<int>(error);
    // For example, code 203 with a status received gives false, so the body becomes the result;
    // the same code with no status gives true.
    const bool statusError = (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
    return !(statusError && httpResponseReceived);
}

QNetworkRequest toNetworkRequest(const HttpRequest& request) {
    QNetworkRequest out(request.url);
    for (const auto& [name, value] : request.headers) out.setRawHeader(name, value);
    if (request.transferTimeoutMs > 0) out.setTransferTimeout(request.transferTimeoutMs);
    switch (request.redirects) {
    case HttpRequest::Redirects::safe:
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        break;
    case HttpRequest::Redirects::manual:
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        break;
    case HttpRequest::Redirects::checked:
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
        break;
    }
    if (!request.tls.isEmpty()) out.setSslConfiguration(sslConfigurationTrusting(request.tls));
    return out;
}

void exchange(QNetworkAccessManager& manager, const HttpRequest& request, FetchOptions options,
              QObject* context, std::function<void(FetchAnswer)> done) {
    const QNetworkRequest qtRequest = toNetworkRequest(request);
    // A plain GET without a body uses get(); any other verb, or a GET carrying a body, goes out as
    // a custom request with the verb as given.
    QNetworkReply* reply = (request.verb == "GET" && request.body.isEmpty())
                               ? manager.get(qtRequest)
                               : manager.sendCustomRequest(qtRequest, request.verb, request.body);
    BoundedReply* bounded = BoundedReply::watch(reply, options.limits, std::move(options.sink));

    // Shared by every handler below; `over` makes later calls do nothing. After finished delivers,
    // deleteLater still fires destroyed, and that cancelled answer must not reach `done` a second
    // time.
    struct Delivery {
        std::function<void(FetchAnswer)> done;
        bool over = false;
        void operator()(FetchAnswer answer) {
            if (over) return;
            over = true;
            if (done) done(std::move(answer));
        }
    };
    auto deliver = std::make_shared<Delivery>(Delivery{std::move(done)});

    if (context) {
        // Its owner is gone: nobody waits for the answer, and the transfer stops.
        QObject::connect(context, &QObject::destroyed, reply, [reply, deliver] {
            // Set before abort, because abort emits finished synchronously and that handler would
            // otherwise deliver to an owner that is gone.
            deliver->over = true;
            reply->abort();
        });
    }
    // A redirect continues only when `allowRedirect` is set and accepts the URL. An empty
    // predicate refuses every redirect, and BoundedReply records the refused target as the cut.
    if (request.redirects == HttpRequest::Redirects::checked) {
        QObject::connect(reply, &QNetworkReply::redirected, reply,
                         [reply, bounded, allow = request.allowRedirect](const QUrl& url) {
                             if (allow && allow(url))
                                 emit reply->redirectAllowed();
                             else
                                 bounded->refuseRedirect(url);
                         });
    }
    if (options.onProgress) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, progress = std::move(options.onProgress)](qint64 received, qint64 total) {
                             // Without an announced length the library still reports the end as
                             // "all of it"; that is no measure of progress.
                             if (!reply->header(QNetworkRequest::ContentLengthHeader).isValid()) total = -1;
                             progress(received, total);
                         });
    }
    // This runs after BoundedReply's own finished receiver, so cut() already shows a stall it
    // detected from the time-out's silence.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, bounded, deliver] {
        FetchAnswer answer;
        FetchResult& result = answer.result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Zero means no HTTP response arrived at all, for example when the connection failed.
        result.httpStatus = status.isValid() ? status.toInt() : 0;
        result.redirectTarget = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        result.headers = reply->rawHeaderPairs();
        const QNetworkReply::NetworkError error = reply->error();
        answer.cut = bounded->cut();
        answer.transferTimeoutMs = bounded->transferTimeoutMs();
        answer.refusedTarget = bounded->refusedTarget();
        // A cut of our own takes priority: its error keeps only the code, since Qt's text would
        // just say the operation was canceled, and the partial body is dropped.
        if (answer.cut != FetchCut::none)
            result.error = FetchError{static_cast<int>(error)};
        else if (isTransportFailure(error, status.isValid()))
            result.error = FetchError{static_cast<int>(error), reply->errorString()};
        else
            result.data = bounded->takeBody();
        // Deletion is deferred, so the reply is still valid for the delivery below.
        reply->deleteLater();
        (*deliver)(std::move(answer));
    });
    // The manager deletes its replies with itself, before they finish.
    QObject::connect(reply, &QObject::destroyed, [deliver] {
        FetchAnswer cancelled;
        cancelled.result.error =
            FetchError{QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled")};
        (*deliver)(std::move(cancelled));
    });
}
