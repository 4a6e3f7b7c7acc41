#pragma once

#include "platform/HttpRequest.h"
#include "platform/ProgramModule.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

class QObject;

// How much of an answer is taken, and for how long. A request's transfer time-out only notices a
// server that goes quiet; one that keeps sending is stopped by these.
struct FetchLimits {
    qint64 maxBytes = 16 * 1024 * 1024;
    int totalMs = 120000; // 0: no limit on the whole transfer
};

// Error numbers the network layer gives (its own numbering, kept as it is); the few the program
// tells apart.
namespace fetcherror {
inline constexpr int kConnectionRefused = 1;
inline constexpr int kOperationCanceled = 5;
inline constexpr int kUnknownNetwork = 99;
// Not the network's: the program's network module is missing or refused, and no request can go.
inline constexpr int kModuleUnavailable = 1000;
// Not the network's: a header of the request held a character no header may hold (a line end
// would start a header of its own), and the request did not go.
inline constexpr int kHeaderRefused = 1001;
} // namespace fetcherror

// Why a transfer ended before its answer did.
enum class FetchCut { none, tooLarge, tooSlow, stalled, redirectRefused };

// A failure to get any answer from the server: no connection, a broken transfer, a cancelled
// request, an answer cut off at its limits. An HTTP error status is not one of these. The reasons
// that are the program's own (a cut, a refused header, no network module) come as data; the
// interface words them in its language (fetchErrorText).
struct FetchError {
    FetchError() = default;
    explicit FetchError(int code, QString networkText = {})
        : code(code), networkText(std::move(networkText)) {}

    int code = fetcherror::kUnknownNetwork;
    // The network library's own words for a failure of the network; empty for the program's own
    // reasons.
    QString networkText;
    FetchCut cut = FetchCut::none;
    qint64 limit = 0;      // the limit passed: bytes for tooLarge, milliseconds for tooSlow and stalled
    QString refusedTarget; // the host of a refused redirect
    std::optional<ModuleFault> moduleFault; // why there is no network module (kModuleUnavailable)

    // The answer passed its size or time limit, or a redirect was refused; `cut` says which.
    bool cutOff() const { return cut != FetchCut::none; }
};

// What a request delivers: the body (possibly empty) or a transport error. The HTTP status is
// reported beside the body but never decides: a 404 page comes back as data, and callers that care
// check `httpStatus` themselves.
struct FetchResult {
    QByteArray data;
    std::optional<FetchError> error;
    int httpStatus = 0;  // 0 when no HTTP response arrived
    QUrl redirectTarget; // the Location of a redirect the request did not follow itself
    // The answer's header fields as the server sent them.
    QList<std::pair<QByteArray, QByteArray>> headers;

    bool ok() const { return !error.has_value(); }
    // The value of the first header field of that name (in any case); empty when there is none.
    QByteArray header(const QByteArray& name) const;
};

struct FetchOptions {
    FetchLimits limits;
    // When set, each piece of the body goes here as it arrives (a download written to a file)
    // instead of into `FetchResult::data`, still counted against the limit; false aborts.
    std::function<bool(const QByteArray&)> sink;
    // Bytes received so far and the announced length, -1 when the server announced none.
    std::function<void(qint64 received, qint64 total)> onProgress;
};

// Sends the request and runs `done` exactly once on the calling thread, unless `context` (when
// given) is destroyed first: then the transfer is abandoned and nothing runs. An answer that passes
// the limits is cut off and delivered as an error. When the network module cannot be had, the
// request fails with `fetcherror::kModuleUnavailable` and the module's fault. A request with a
// header that is not a plain header (a name that is no token, a value with a control character
// other than a tab) is not sent: it fails with `fetcherror::kHeaderRefused`.
void fetchData(const HttpRequest& request, QObject* context, std::function<void(FetchResult)> done,
               FetchOptions options = {});
