#pragma once

#include "platform/NetworkBackend.h"

#include <QNetworkReply>

class QNetworkAccessManager;
class QNetworkRequest;

// The request as the network library takes it: headers, time-out, redirect policy, trust.
QNetworkRequest toNetworkRequest(const HttpRequest& request);

// Sends `request` through `manager` and runs `done` exactly once, unless `context` (when given) is
// destroyed first: then the transfer is aborted and nothing runs. Destroying the manager before
// the answer delivers an OperationCanceledError.
void exchange(QNetworkAccessManager& manager, const HttpRequest& request, FetchOptions options,
              QObject* context, std::function<void(FetchAnswer)> done);

// Whether a finished reply failed at the transport level: an error that is not one the server
// answered with a status of its own.
bool isTransportFailure(QNetworkReply::NetworkError error, bool httpResponseReceived);
