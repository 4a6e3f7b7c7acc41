#include "ssh/RemoteStreamer.h"

#include "platform/WebSocketLink.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>

namespace {

// A closed socket that never reports its end is let go after this.
constexpr int kRetireLimitMs = 3000;

} // namespace

RemoteStreamer::RemoteStreamer(QObject* parent) : QObject(parent) {
    reconnectTimer_.setSingleShot(true);
    reconnectTimer_.setInterval(kReconnectDelayMs);
    connect(&reconnectTimer_, &QTimer::timeout, this, [this] {
        // The stored code, not the one last given: the user may have made a new one meanwhile.
        const std::optional<QString> code = storedCodeIfEnabled ? storedCodeIfEnabled() : std::nullopt;
        if (!code) {
            retrying_ = false;
            emit stateChanged();
            return;
        }
        connectTo(*code);
    });
    registerTimer_.setSingleShot(true);
    registerTimer_.setInterval(kRegisterTimeoutMs);
    connect(&registerTimer_, &QTimer::timeout, this, &RemoteStreamer::giveUpOnRelay);
}

void RemoteStreamer::giveUpOnRelay() {
    // Accepted but silent (a handshake that never ends, a "registered" that never comes): as good
    // as unreachable, and retried on the same schedule.
    if (!socket_ || connected_) return;
    WebSocketLink* socket = socket_;
    socket_ = nullptr;
    opened_ = false;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    lastFailure_ = Failure::noAnswer;
    scheduleRetry();
}

RemoteStreamer::State RemoteStreamer::state() const {
    if (socket_) return connected_ ? (full_ ? State::dropping : State::connected) : State::connecting;
    return reconnectTimer_.isActive() ? State::waitingToRetry : State::off;
}

qint64 RemoteStreamer::queuedBytes() const {
    return queueChars_ + (sentBytes_ - arrivedBytes_);
}

void RemoteStreamer::clearQueue() {
    queue_.clear();
    queueChars_ = 0;
    sentBytes_ = arrivedBytes_ = pingedAt_ = 0;
    pingOut_ = false;
    setFull(false);
}

void RemoteStreamer::setFull(bool full) {
    if (full_ == full) return;
    full_ = full;
    // The row says whether output is being dropped.
    emit stateChanged();
}

void RemoteStreamer::scheduleRetry() {
    // While the switch is on, a relay that is down or unreachable is tried again for as long as it
    // takes, each wait twice the last, up to the cap, so that a relay gone for hours is not
    // hammered and one back in a moment is found soon.
    const std::optional<QString> code = storedCodeIfEnabled ? storedCodeIfEnabled() : std::nullopt;
    if (!code) {
        retrying_ = false;
        emit stateChanged();
        return;
    }
    const int next = retrying_ ? std::min(reconnectTimer_.interval() * 2, reconnectMaxMs_) : reconnectBaseMs_;
    retrying_ = true;
    reconnectTimer_.start(std::max(1, next));
    emit stateChanged();
}

RemoteStreamer::~RemoteStreamer() {
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

void RemoteStreamer::setConnected(bool connected) {
    if (connected_ == connected) return;
    connected_ = connected;
    // A confirmed registration ends a run of failures: the next loss is retried soon again.
    if (connected) {
        retrying_ = false;
        registerTimer_.stop();
    }
    if (!connected) clearQueue();
    emit connectedChanged(connected);
    emit stateChanged();
}

void RemoteStreamer::retire(WebSocketLink* socket) {
    if (!socket) return;
    // Its reports no longer concern us; it goes once its closing handshake is over.
    socket->disconnect(this);
    if (socket->state() == WebSocketLink::State::unconnected) {
        socket->deleteLater();
        return;
    }
    connect(socket, &WebSocketLink::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kRetireLimitMs, socket, &QObject::deleteLater);
    socket->close(WebSocketLink::kCloseNormal);
}

void RemoteStreamer::start(const QString& code) {
    // The user's own start: a run of failures before it does not stretch the next wait.
    retrying_ = false;
    connectTo(code);
}

void RemoteStreamer::connectTo(const QString& code) {
    pairingCode_ = code;
    // One live connection at a time: the old one closes first, and a reconnect still waiting
    // would only replace the new one.
    reconnectTimer_.stop();
    retire(socket_);
    socket_ = nullptr;
    opened_ = false;
    registerTimer_.stop();
    setConnected(false);

    const QString host = relayHost ? relayHost().trimmed() : QString();
    if (host.isEmpty()) return emit stateChanged();
    const QUrl url(QStringLiteral("wss://") + host + QStringLiteral("/relay/"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return emit stateChanged();

    // The relay only ever tells us small control messages; it cannot make us hold more.
    auto* socket = new WebSocketLink(WebSocketOptions{kMaxRelayMessageBytes, tls_}, this);
    connect(socket, &WebSocketLink::connected, this, [this, socket] { onOpened(socket); });
    connect(socket, &WebSocketLink::textReceived, this,
            [this, socket](const QString& text) { onText(socket, text); });
    connect(socket, &WebSocketLink::disconnected, this, [this, socket] { onGone(socket); });
    connect(socket, &WebSocketLink::pong, this, [this, socket] {
        if (socket != socket_ || !pingOut_) return;
        pingOut_ = false;
        arrivedBytes_ = pingedAt_;
        flush();
    });
    socket_ = socket;
    lastFailure_ = Failure::unreachable;
    registerTimer_.start();
    socket->open(url);
    emit stateChanged();
}

void RemoteStreamer::stop() {
    reconnectTimer_.stop();
    registerTimer_.stop();
    retrying_ = false;
    retire(socket_);
    socket_ = nullptr;
    opened_ = false;
    clearQueue();
    setConnected(false);
    emit stateChanged();
}

void RemoteStreamer::onOpened(WebSocketLink* socket) {
    if (socket != socket_) return;
    opened_ = true;
    sendJson(QJsonObject{{QStringLiteral("type"), QStringLiteral("register")},
                         {QStringLiteral("role"), QStringLiteral("mac")},
                         {QStringLiteral("code"), pairingCode_}});
}

void RemoteStreamer::onText(WebSocketLink* socket, const QString& text) {
    if (socket != socket_) return;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isObject() && document.object().value(QLatin1String("type")) == QLatin1String("registered"))
        setConnected(true);
}

void RemoteStreamer::onGone(WebSocketLink* socket) {
    // Only the current connection's end counts; one replaced meanwhile is over already.
    if (socket != socket_) return;
    socket_ = nullptr;
    opened_ = false;
    registerTimer_.stop();
    socket->disconnect(this);
    socket->deleteLater();
    setConnected(false);
    // Lost or never made (no relay there, handshake refused): tried again while switched on.
    if (!reconnectTimer_.isActive()) scheduleRetry();
}

void RemoteStreamer::send(const QString& output) {
    if (!connected_ || !socket_) return;
    // The terminal's read loop calls this for every piece it reads: only a check and an append
    // here. Serialising and encrypting happen when the loop next turns, and only as fast as the
    // relay takes them; the rest waits in a queue of bounded size. Sizes count UTF-16 units, the
    // output's own measure, close enough to its bytes for a bound.
    if (full_ || queuedBytes() + output.size() > maxQueuedBytes_) {
        setFull(true);
        droppedBytes_ += output.size();
        droppedMessages_ += 1;
        return;
    }
    queue_.push_back(output);
    queueChars_ += output.size();
    if (flushPosted_) return;
    flushPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        flushPosted_ = false;
        flush();
    });
}

void RemoteStreamer::flush() {
    if (!socket_ || !connected_) return;
    if (full_ && queuedBytes() <= maxQueuedBytes_ / 2) setFull(false);
    // A little at a time is on its way; the rest stays queued until the relay has read that.
    while (!queue_.empty() && sentBytes_ - arrivedBytes_ < kMaxSocketBacklogBytes) {
        const QString piece = std::move(queue_.front());
        queue_.pop_front();
        queueChars_ -= piece.size();
        sentBytes_ += piece.size();
        sendJson(
            QJsonObject{{QStringLiteral("type"), QStringLiteral("output")}, {QStringLiteral("data"), piece}});
    }
    if (!pingOut_ && sentBytes_ > arrivedBytes_) {
        pingOut_ = true;
        pingedAt_ = sentBytes_;
        socket_->ping();
    }
}

void RemoteStreamer::sendJson(const QJsonObject& object) {
    if (socket_) socket_->sendText(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}
