#pragma once

#include "platform/NetworkBackend.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

// A WebSocket client connection for the program's own code, made in the network module. Without
// the module, opening fails as a connection to a dead address would: `failed`, then
// `disconnected`.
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

signals:
    void connected();
    void textReceived(const QString& text);
    void pong();
    void failed();
    void disconnected();

private:
    std::unique_ptr<WebSocketChannel> channel_;
    bool openedWithout_ = false; // opened while the module was missing
};
