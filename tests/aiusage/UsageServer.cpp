/*
 * Serves HTTPS with the test certificate on a free loopback port, for tests of a usage client.
 * Each connection's bytes gather in buffers_ until the blank line that ends the request head. That
 * head becomes a Request appended to requests, and the next queued Answer, or fallback once none
 * are left, is written back at once or kept in held_ until releaseHeld. Every reply closes its
 * connection.
 */
#include "UsageServer.h"

#include <QFile>
#include <QSslKey>

namespace usagetest {

namespace {

QByteArray fixture(const char* name) {
    QFile f(qEnvironmentVariable("DUNMAR_SOURCE_DIR") + "/tests/fixtures/tls/" + name);
    // A missing fixture stops the run, rather than giving an empty certificate or key.
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing test certificate %s", name);
    return f.readAll();
}

// Gives the reason phrase for the status line; an unlisted code such as 500 gives "HTTP/1.1 500
// Status".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 429:
        return "Too Many Requests";
    default:
        return "Status";
    }
}

} // namespace

QSslConfiguration serverSsl() {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(QSslCertificate(fixture("localhost.crt")));
    ssl.setPrivateKey(QSslKey(fixture("localhost.key"), QSsl::Rsa));
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    return ssl;
}

TlsTrust clientTrust() {
    return TlsTrust{{QSslCertificate(fixture("localhost.crt")).toPem()}};
}

// Stored names are lower case, so lowering `name` makes the match ignore case; the first match
// wins, and an absent header gives an empty array.
QByteArray UsageServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name.toLower()) return value;
    return {};
}

UsageServer::UsageServer() {
    server_.setSslConfiguration(serverSsl());
    // Port 0 lets the system choose the port; baseUrl reads the chosen one back.
    if (!server_.listen(QHostAddress::LocalHost, 0)) qFatal("the usage server cannot listen");
    connect(&server_, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) {
            connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl UsageServer::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()));
}

void UsageServer::readRequest(QSslSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // A head split over several reads waits here for the next readyRead; bytes after the blank
    // line are not parsed.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    Request request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffers_.remove(socket);
    // Lines split on '\n' keep their '\r', which trimmed drops; "GET /usage HTTP/1.1" gives method
    // GET and path /usage, and missing parts give empty arrays.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append(
                {lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    requests << request;
    const Answer answer = answers.isEmpty() ? fallback : answers.takeFirst();
    // The QPointer lets releaseHeld skip a socket that was deleted after it disconnected.
    if (answer.hold)
        held_.append({QPointer<QSslSocket>(socket), answer});
    else
        reply(socket, answer);
}

void UsageServer::releaseHeld() {
    for (const auto& [socket, answer] : held_)
        if (socket) reply(socket, answer);
    held_.clear();
}

void UsageServer::reply(QSslSocket* socket, const Answer& answer) {
    QByteArray response =
        "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reason(answer.status) + "\r\n";
    for (const auto& [name, value] : answer.headers) response += name + ": " + value + "\r\n";
    // A non-negative `announced` replaces the body's size, e.g. 100 for a 20-byte body, so the
    // client sees a cut answer once the connection closes.
    response += "Content-Type: application/json\r\nContent-Length: " +
                QByteArray::number(answer.announced >= 0 ? answer.announced : answer.body.size()) +
                "\r\nConnection: close\r\n\r\n" + answer.body;
    socket->write(response);
    socket->disconnectFromHost();
}

} // namespace usagetest
