#pragma once

#include "platform/NetworkBackend.h"

#include <QWebSocket>
#include <memory>

// A WebSocket of the library behind the program's channel: its signals become the owner's events.
class QtWebSocketChannel final : public WebSocketChannel {
public:
    QtWebSocketChannel(const WebSocketOptions& options, WebSocketEvents events);
    ~QtWebSocketChannel() override;

    void open(const QUrl& url) override;
    State state() const override;
    qint64 sendText(const QString& text) override;
    void ping() override;
    void close(int code) override;
    void abort() override;
    int closeCode() const override;

private:
    std::unique_ptr<QWebSocket> socket_;
    WebSocketEvents events_;
};
