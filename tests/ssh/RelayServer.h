#pragma once

// A relay on 127.0.0.1 for the remote streamer's tests: a websocket server in secure mode with the
// test certificate, that records every connection and message and confirms registrations.
#include "platform/HttpRequest.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslKey>
#include <QWebSocket>
#include <QWebSocketServer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace relaytest {

inline QString fixture(const QString& name) {
    return qEnvironmentVariable("DUNMAR_SOURCE_DIR") + "/tests/fixtures/tls/" + name;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The relay: records every connection and message, confirms registrations unless told not to,
// and counts how many connections are open at once.
class Relay : public QObject {
public:
    struct Connection {
        QWebSocket* socket = nullptr;
        QList<QJsonObject> messages;
        bool open = true;
        int closeCode = -1;
    };

    Relay() : server_("relay", QWebSocketServer::SecureMode) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(QSslCertificate(readFile(fixture("localhost.crt"))));
        ssl.setPrivateKey(QSslKey(readFile(fixture("localhost.key")), QSsl::Rsa));
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(ssl);
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        port_ = server_.serverPort();
        connect(&server_, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = server_.nextPendingConnection()) accept(socket);
        });
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // The relay down, and back on the same port.
    void stopListening() { server_.close(); }
    bool listenAgain() { return server_.listen(QHostAddress::LocalHost, port_); }
    int openCount() const {
        int n = 0;
        for (const auto& c : connections) n += c->open ? 1 : 0;
        return n;
    }

    bool confirm = true;
    int maxOpen = 0;
    QString path;
    std::vector<std::unique_ptr<Connection>> connections;

private:
    void accept(QWebSocket* socket) {
        auto connection = std::make_unique<Connection>();
        Connection* c = connection.get();
        c->socket = socket;
        path = socket->requestUrl().path();
        connections.push_back(std::move(connection));
        maxOpen = std::max(maxOpen, openCount());
        connect(socket, &QWebSocket::textMessageReceived, this, [this, c](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            c->messages << message;
            if (confirm && message.value("type") == "register")
                c->socket->sendTextMessage(R"({"type":"registered"})");
        });
        connect(socket, &QWebSocket::disconnected, this, [c] {
            c->open = false;
            c->closeCode = c->socket->closeCode();
        });
    }

    QWebSocketServer server_;
    quint16 port_ = 0;
};

// What a client adds to its trust to accept the test certificate.
inline TlsTrust clientTls() {
    return TlsTrust{{readFile(fixture("localhost.crt"))}};
}

} // namespace relaytest
