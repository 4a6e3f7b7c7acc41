#pragma once

#include "platform/HttpRequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

class WebSocketLink;

// Mirrors terminal output to a paired remote viewer through the relay: one websocket to
// "wss://<relay>/relay/", registered under the pairing code; output goes out only once the relay
// has confirmed the registration. Nothing else the relay sends has any effect. While streaming is
// switched on, a connection that fails or is lost is tried again, sooner at first and then less
// often. Output is queued, never waited on: what a slow or stalled relay cannot take is dropped.
// Main thread only.
class RemoteStreamer : public QObject {
    Q_OBJECT
public:
    // The first retry comes after this; each failed one doubles the wait, up to the cap.
    static constexpr int kReconnectDelayMs = 5000;
    static constexpr int kMaxReconnectDelayMs = 5 * 60 * 1000;
    // Output waiting for a slow relay beyond this (queued here and on its way) is dropped rather
    // than held without end. At most a share of it is on its way at a time: sent, but not yet
    // known to have reached the relay.
    static constexpr qint64 kMaxQueuedBytes = 4 * 1024 * 1024;
    static constexpr qint64 kMaxSocketBacklogBytes = 256 * 1024;
    // The largest message taken from the relay; a larger one ends the connection.
    static constexpr qint64 kMaxRelayMessageBytes = 64 * 1024;
    // A relay that has not confirmed the registration this long after the connection began (its
    // handshake included) is given up on and tried again, as one that cannot be reached.
    static constexpr int kRegisterTimeoutMs = 20000;

    explicit RemoteStreamer(QObject* parent = nullptr);
    ~RemoteStreamer() override;

    // The relay's host (with ":port" when it has one), read at every start; empty: none is set up,
    // and nothing connects.
    std::function<QString()> relayHost;
    // The reconnect rule's question: the stored pairing code while streaming is switched on, else
    // none.
    std::function<std::optional<QString>()> storedCodeIfEnabled;

    // Authorities the relay connection trusts besides the system's (a test's own certificate).
    void setTlsTrust(const TlsTrust& tls) { tls_ = tls; }
    void setReconnectDelay(int ms, int maxMs = kMaxReconnectDelayMs) {
        reconnectBaseMs_ = ms;
        reconnectMaxMs_ = maxMs;
    }
    void setMaxQueuedBytes(qint64 bytes) { maxQueuedBytes_ = bytes; }
    void setRegisterTimeout(int ms) { registerTimer_.setInterval(ms); }

    // Closes any connection there is and opens a new one that registers with `code`.
    void start(const QString& code);
    // Closes the connection normally (1000) and forgets it; no reconnect follows.
    void stop();
    // Queues one piece of output while the relay has confirmed the registration; drops it otherwise,
    // and when the queue is full. Never waits for the relay.
    void send(const QString& output);

    // Where the connection stands, for the switch's row. `dropping`: registered, but the relay does
    // not take the output as fast as it comes, and what does not fit is being dropped.
    enum class State { off, connecting, connected, dropping, waitingToRetry };
    State state() const;
    // Why the pending retry is pending.
    enum class Failure { unreachable, noAnswer };
    Failure lastFailure() const { return lastFailure_; }
    // The wait before the pending retry, while waiting to retry.
    int retryDelayMs() const { return reconnectTimer_.interval(); }

    bool isConnected() const { return connected_; }
    // Connected, and the queue has room: output is worth preparing for `send`.
    bool hasRoom() const { return connected_ && !full_; }
    // Output held for the relay: queued here and on its way.
    qint64 queuedBytes() const;
    QString pairingCode() const { return pairingCode_; }
    bool isReconnectPending() const { return reconnectTimer_.isActive(); }
    // Output dropped because too much was still waiting for the relay.
    qint64 droppedBytes() const { return droppedBytes_; }
    qint64 droppedMessages() const { return droppedMessages_; }

signals:
    void connectedChanged(bool connected);
    void stateChanged();

private:
    void setConnected(bool connected);
    void connectTo(const QString& code);
    void retire(WebSocketLink* socket);
    void onOpened(WebSocketLink* socket);
    void onText(WebSocketLink* socket, const QString& text);
    void onGone(WebSocketLink* socket);
    void sendJson(const QJsonObject& object);
    void flush();
    void scheduleRetry();
    void clearQueue();
    void setFull(bool full);
    void giveUpOnRelay();

    QPointer<WebSocketLink> socket_;
    bool opened_ = false;
    bool connected_ = false;
    QString pairingCode_;
    TlsTrust tls_;
    QTimer reconnectTimer_;
    QTimer registerTimer_;
    Failure lastFailure_ = Failure::unreachable;
    qint64 maxQueuedBytes_ = kMaxQueuedBytes;
    qint64 droppedBytes_ = 0;
    qint64 droppedMessages_ = 0;
    int reconnectBaseMs_ = kReconnectDelayMs;
    int reconnectMaxMs_ = kMaxReconnectDelayMs;
    bool retrying_ = false;
    std::deque<QString> queue_;
    qint64 queueChars_ = 0;
    bool flushPosted_ = false;
    // What has been sent on this connection, and how much of it the relay is known to have read:
    // a ping goes after the output, and its pong comes back only once all before it has arrived.
    // The socket's own counts do not serve: encrypted bytes wait in a buffer they do not show.
    qint64 sentBytes_ = 0;
    qint64 arrivedBytes_ = 0;
    qint64 pingedAt_ = 0;
    bool pingOut_ = false;
    // Set when the queue overflowed, cleared once half of it has gone: a relay that lags stays
    // unfed for a while instead of each piece being prepared only to be dropped.
    bool full_ = false;
};
