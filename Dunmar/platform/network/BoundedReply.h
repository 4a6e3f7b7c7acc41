#pragma once

#include "platform/BoundedBuffer.h"
#include "platform/FetchData.h"
#include "platform/NetworkBackend.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QNetworkReply;
class QUrl;

// Keeps one network reply within its limits: the body is taken in as it arrives, and the transfer
// is aborted as soon as it passes `maxBytes` or lasts longer than `totalMs`. Every answer the
// module reads goes through one of these.
class BoundedReply : public QObject {
    Q_OBJECT
public:
    // Watches `reply` from now on; the watcher is the reply's child and goes with it. With a `sink`,
    // each piece goes there as it arrives (a download written to a file) instead of into the
    // buffer, still counted against the limit; a sink that returns false aborts the transfer.
    static BoundedReply* watch(QNetworkReply* reply, FetchLimits limits,
                               std::function<bool(const QByteArray&)> sink = {});

    // Why the transfer ended early. Besides our own limits: `stalled`, the request's transfer
    // time-out (no byte for that long), and `redirectRefused`, a redirect its owner would not
    // follow. Qt reports both as "Operation canceled", which says nothing of what happened.
    FetchCut cut() const { return cut_; }
    // Ends the transfer because it was redirected to `target`, which its owner does not follow.
    void refuseRedirect(const QUrl& target);
    QString refusedTarget() const { return refusedTarget_; }
    int transferTimeoutMs() const { return transferTimeoutMs_; }
    // Once the reply has finished: its body (without a sink), what was left in the reply included.
    QByteArray takeBody();

private:
    BoundedReply(QNetworkReply* reply, FetchLimits limits, std::function<bool(const QByteArray&)> sink);
    void drain();
    void stop(FetchCut why);

    QNetworkReply* reply_ = nullptr;
    FetchLimits limits_;
    std::function<bool(const QByteArray&)> sink_;
    BoundedBuffer body_;
    qint64 sunk_ = 0;
    QTimer deadline_;
    FetchCut cut_ = FetchCut::none;
    int transferTimeoutMs_ = 0;
    QElapsedTimer quiet_; // since the last byte went either way
    qint64 uploaded_ = 0;
    QString refusedTarget_;
};
