#pragma once

#include "platform/NetworkBackend.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

// A WebSocket client connection for the program's own code, made in the network module. Without
// the module, opening fails (`failed`, then `disconnected`) and `moduleFault` says why, for the
// owner to tell the user rather than report the far end unreachable.
class WebSocketLink : public QObject {
    Q_OBJECT
public:
    using State = WebSocketChannel::State;
    // Close codes of the protocol.
    static constexpr int kCloseNormal = 1000;
    static constexpr int kCloseGoingAway = 1001;
    static constexpr int kCloseTooMuchData = 1009;

    explicit WebSocketLink(const WebSocketOptions& options, QObject* parent = nullptr);
    ~WebSocketLink() override;

    void open(const QUrl& url);
    State state() const;
    // What went out; 0 or less when nothing did.
    qint64 sendText(const QString& text);
    void ping();
    // Starts the closing handshake; `disconnected` follows.
    void close(int code);
    void abort();
    int closeCode() const;
    // Set when the network module is missing or refused: no connection can be made at all.
    const std::optional<ModuleFault>& moduleFault() const { return moduleFault_; }

signals:
    void connected();
    void textReceived(const QString& text);
    void pong();
    void failed();
    void disconnected();

private:
    std::unique_ptr<WebSocketChannel> channel_;
    std::optional<ModuleFault> moduleFault_;
};
