#include "platform/network/BoundedReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

BoundedReply* BoundedReply::watch(QNetworkReply* reply, FetchLimits limits,
                                  std::function<bool(const QByteArray&)> sink) {
    return new BoundedReply(reply, limits, std::move(sink));
}

BoundedReply::BoundedReply(QNetworkReply* reply, FetchLimits limits,
                           std::function<bool(const QByteArray&)> sink)
    : QObject(reply), reply_(reply), limits_(limits), sink_(std::move(sink)),
      body_(sink_ ? 0 : limits.maxBytes) {
    connect(reply, &QIODevice::readyRead, this, &BoundedReply::drain);
    // The request's own transfer time-out, or the manager's for requests without one.
    transferTimeoutMs_ = reply->request().transferTimeout();
    if (transferTimeoutMs_ <= 0 && reply->manager()) transferTimeoutMs_ = reply->manager()->transferTimeout();
    quiet_.start();
    // Progress reports also come as the reply ends; only bytes that moved count.
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > uploaded_) quiet_.restart();
        uploaded_ = std::max(uploaded_, sent);
    });
    if (limits.totalMs > 0) {
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] {
            if (reply_->isRunning()) stop(FetchCut::tooSlow);
        });
        deadline_.start(limits.totalMs);
    }
    // First among the reply's receivers (its owners connect after watching it), so that they read
    // the cause. A cancellation nobody asked for after the time-out's silence is the time-out.
    connect(reply, &QNetworkReply::finished, this, [this] {
        deadline_.stop();
        if (cut_ == FetchCut::none && reply_->error() == QNetworkReply::OperationCanceledError &&
            transferTimeoutMs_ > 0 && quiet_.elapsed() >= transferTimeoutMs_ * 9 / 10)
            cut_ = FetchCut::stalled;
    });
}

void BoundedReply::refuseRedirect(const QUrl& target) {
    if (cut_ == FetchCut::none) {
        cut_ = FetchCut::redirectRefused;
        refusedTarget_ = target.host().isEmpty() ? target.toString() : target.host();
    }
    deadline_.stop();
    reply_->abort();
}

void BoundedReply::drain() {
    if (cut_ != FetchCut::none) return;
    if (reply_->bytesAvailable() > 0 && reply_->isRunning()) quiet_.restart();
    if (!sink_) {
        if (!body_.readFrom(*reply_)) stop(FetchCut::tooLarge);
        return;
    }
    while (reply_->bytesAvailable() > 0) {
        const QByteArray piece = reply_->read(std::min<qint64>(65536, limits_.maxBytes - sunk_ + 1));
        if (piece.isEmpty()) return;
        sunk_ += piece.size();
        if (sunk_ > limits_.maxBytes) return stop(FetchCut::tooLarge);
        if (!sink_(piece)) {
            reply_->abort();
            return;
        }
    }
}

void BoundedReply::stop(FetchCut why) {
    cut_ = why;
    deadline_.stop();
    reply_->abort();
}

QByteArray BoundedReply::takeBody() {
    drain();
    return body_.take();
}
