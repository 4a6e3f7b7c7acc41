#include "platform/network/QtWebSocketChannel.h"

#include "platform/network/TrustedSsl.h"

QtWebSocketChannel::QtWebSocketChannel(const WebSocketOptions& options, WebSocketEvents events)
    // No Origin header: a browser's DevTools port answers 403 to a handshake that carries one.
    : socket_(std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::VersionLatest)),
      events_(std::move(events)) {
    QWebSocket* socket = socket_.get();
    if (!options.tls.isEmpty()) socket->setSslConfiguration(sslConfigurationTrusting(options.tls));
    // The peer decides how large a message is; one past the limit is refused from its header on,
    // before any of it is held.
    socket->setMaxAllowedIncomingMessageSize(options.maxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(options.maxMessageBytes);
    QObject::connect(socket, &QWebSocket::connected, [this] {
        if (events_.connected) events_.connected();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
        if (events_.textReceived) events_.textReceived(text);
    });
    QObject::connect(socket, &QWebSocket::pong, [this](quint64, const QByteArray&) {
        if (events_.pong) events_.pong();
    });
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error),
                     [this](QAbstractSocket::SocketError) {
                         if (events_.failed) events_.failed();
                     });
    QObject::connect(socket, &QWebSocket::disconnected, [this] {
        if (events_.disconnected) events_.disconnected();
    });
}

QtWebSocketChannel::~QtWebSocketChannel() {
    // Its owner is going: nothing more is reported while the socket goes.
    socket_->disconnect();
    socket_->abort();
}

void QtWebSocketChannel::open(const QUrl& url) {
    socket_->open(url);
}

WebSocketChannel::State QtWebSocketChannel::state() const {
    switch (socket_->state()) {
    case QAbstractSocket::ConnectedState:
        return State::connected;
    case QAbstractSocket::ClosingState:
        return State::closing;
    case QAbstractSocket::UnconnectedState:
        return State::unconnected;
    default:
        return State::connecting;
    }
}

qint64 QtWebSocketChannel::sendText(const QString& text) {
    return socket_->sendTextMessage(text);
}

void QtWebSocketChannel::ping() {
    socket_->ping();
}

void QtWebSocketChannel::close(int code) {
    socket_->close(static_cast<QWebSocketProtocol::CloseCode>(code));
}

void QtWebSocketChannel::abort() {
    socket_->abort();
}

int QtWebSocketChannel::closeCode() const {
    return static_cast<int>(socket_->closeCode());
}
