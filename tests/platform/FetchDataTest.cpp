// A request's answer against a real server on 127.0.0.1: the body whatever the HTTP status, an
// error only when no answer came.
#include "platform/FetchData.h"

#include "localisation/PlatformTexts.h"
#include "platform/network/HttpExchange.h"
#include "support/EndlessServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers every request with a fixed response (or the one for its path), or drops the connection
// when that is empty.
class CannedServer : public QObject {
public:
    // Port 0 lets the system choose a free port, which url() reads back; byPath picks a response
    // by the request's target and falls back to the fixed response.
    explicit CannedServer(QByteArray response, QHash<QByteArray, QByteArray> byPath = {})
        : response_(std::move(response)), byPath_(std::move(byPath)) {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Each connection gets its own buffer, shared with its lambda, so a request head
                // split over several readyRead signals is gathered before it is answered.
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    const QByteArray bytes = socket->readAll();
                    // received collects the bytes of every connection to this server, which lets a
                    // test see what any request sent, or check that none reached it at all.
                    received += bytes;
                    *request += bytes;
                    // The answer waits only for the blank line that ends the request head.
                    if (!request->contains("\r\n\r\n")) return;
                    // The second space-separated word of the request line is the target, so "GET
                    // /here HTTP/1.1" gives "/here"; any other target falls back to response_.
                    const QByteArray response = byPath_.value(request->split(' ').value(1), response_);
                    // An empty response writes nothing, and the close that follows is the hang-up
                    // used by OnlyAMissingAnswerIsAnError.
                    if (!response.isEmpty()) socket->write(response);
                    socket->disconnectFromHost();
                });
                // The socket is owned by the server until it disconnects, then deleted from the
                // event loop.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString& path = "/") const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    QByteArray received;

private:
    QTcpServer server_;
    QByteArray response_;
    QHash<QByteArray, QByteArray> byPath_;
};

// The exact Content-Length and Connection: close let the client see where the body ends; for a
// body of "oops" the length is 4.
QByteArray httpResponse(int status, const QByteArray& reason, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Runs the request to its answer.
std::optional<FetchResult> fetch(const HttpRequest& request, FetchOptions options = {}) {
    // fetchData only answers through the event loop, so the loop is pumped in 20 ms slices for up
    // to 10 s; the result stays nullopt if no answer came in that time.
    std::optional<FetchResult> result;
    int calls = 0;
    fetchData(
        request, nullptr,
        [&](FetchResult r) {
            // Counted so that a second, unexpected call shows up in the check below.
            ++calls;
            result = std::move(r);
        },
        std::move(options));
    QElapsedTimer timer;
    timer.start();
    while (!result && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more pass gives any second call a chance to arrive before calls is checked.
    QCoreApplication::processEvents();
    EXPECT_LE(calls, 1);
    return result;
}

// A shorthand for plain requests: the limits are passed, and the other two FetchOptions parts, the
// body sink and the progress callback, are left empty.
std::optional<FetchResult> fetch(const QUrl& url, const QByteArray& verb = "GET", const QByteArray& body = {},
                                 const FetchLimits& limits = {}, int transferTimeoutMs = 0) {
    HttpRequest request(url);
    request.verb = verb;
    request.body = body;
    request.transferTimeoutMs = transferTimeoutMs;
    return fetch(request, FetchOptions{limits, {}, {}});
}

} // namespace

// A status of 4xx or 5xx is still an answer: ok() holds and the body comes back, while a 204 gives
// empty data.
TEST(FetchData, TheBodyComesBackWhateverTheStatus) {
    struct Case {
        int status;
        QByteArray reason, body;
    };
    const Case cases[] = {{200, "OK", "{\"tag\":\"v1.1\"}"},
                          {404, "Not Found", "no such release"},
                          {401, "Unauthorized", "sign in"},
                          {500, "Internal Server Error", "oops"},
                          {204, "No Content", ""}};
    for (const Case& c : cases) {
        CannedServer server(httpResponse(c.status, c.reason, c.body));
        const std::optional<FetchResult> r = fetch(server.url("/releases"));
        ASSERT_TRUE(r.has_value()) << c.status;
        // The error text is printed only when an error exists, so the check's message explains a
        // failure.
        EXPECT_TRUE(r->ok()) << c.status << ": " << (r->error ? fetchErrorText(*r->error).toStdString() : "");
        EXPECT_EQ(r->data, c.body) << c.status;
        EXPECT_EQ(r->httpStatus, c.status);
    }
}

TEST(FetchData, AMethodAndBodyAreSent) {
    CannedServer server(httpResponse(201, "Created", "made"));
    const std::optional<FetchResult> r = fetch(server.url("/items"), "POST", "name=x");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->data, "made");
    EXPECT_TRUE(server.received.startsWith("POST /items HTTP/1.1\r\n"));
    // received holds the whole request, so finding "name=x" in it shows the body went out.
    EXPECT_TRUE(server.received.endsWith("name=x") || server.received.contains("name=x"));
}

// The probe's port is freed at the end of its scope, so the request meets a closed port:
// ConnectionRefusedError, no status (0) and no data mark that no answer came.
TEST(FetchData, OnlyAMissingAnswerIsAnError) {
    // Nobody listens on a port that was just given back.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const std::optional<FetchResult> refused = fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    ASSERT_TRUE(refused.has_value());
    ASSERT_FALSE(refused->ok());
    EXPECT_EQ(refused->error->code, QNetworkReply::ConnectionRefusedError);
    EXPECT_EQ(refused->httpStatus, 0);
    EXPECT_TRUE(refused->data.isEmpty());

    // The server accepts the request and then closes without writing, which must also count as a
    // failure.
    CannedServer hangUp(QByteArray{}); // closes without a word
    const std::optional<FetchResult> closed = fetch(hangUp.url());
    ASSERT_TRUE(closed.has_value());
    EXPECT_FALSE(closed->ok());
}

// The receiver is destroyed before the event loop ever runs, so the callback bound to it must
// never be called.
TEST(FetchData, NothingRunsOnceTheReceiverIsGone) {
    CannedServer server(httpResponse(200, "OK", "late"));
    int calls = 0;
    {
        QObject receiver;
        fetchData(HttpRequest(server.url()), &receiver, [&](FetchResult) { ++calls; });
    }
    // A request sent after it has its answer; the abandoned one never told anyone.
    const std::optional<FetchResult> after = fetch(server.url());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->data, "late");
    EXPECT_EQ(calls, 0);
}

// Only /here answers with the 302; /there falls back to "arrived". safe follows the redirect,
// manual returns the 302 with the target as the Location header wrote it, and checked asks
// allowRedirect about the target.
TEST(FetchData, RedirectsAreFollowedOnlyAsTheRequestSays) {
    const QByteArray moved =
        "HTTP/1.1 302 Found\r\nLocation: /there\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    CannedServer server(httpResponse(200, "OK", "arrived"), {{"/here", moved}});
    HttpRequest request(server.url("/here"));

    request.redirects = HttpRequest::Redirects::safe;
    std::optional<FetchResult> r = fetch(request);
    ASSERT_TRUE(r && r->ok());
    EXPECT_EQ(r->data, "arrived");

    request.redirects = HttpRequest::Redirects::manual;
    r = fetch(request);
    ASSERT_TRUE(r && r->ok());
    EXPECT_EQ(r->httpStatus, 302);
    EXPECT_EQ(r->redirectTarget, QUrl("/there"));

    request.redirects = HttpRequest::Redirects::checked;
    request.allowRedirect = [](const QUrl& target) { return target.path() == "/there"; };
    r = fetch(request);
    ASSERT_TRUE(r && r->ok());
    EXPECT_EQ(r->data, "arrived");

    // A refused target ends the request with FetchCut::redirectRefused, and the message names the
    // target's host.
    request.allowRedirect = [](const QUrl&) { return false; };
    r = fetch(request);
    ASSERT_TRUE(r && !r->ok());
    EXPECT_EQ(r->error->cut, FetchCut::redirectRefused);
    EXPECT_EQ(fetchErrorText(*r->error), "redirect to 127.0.0.1 refused");
}

// A 200000-byte body goes piece by piece to the sink, so data stays empty, and the progress
// callback's last total equals the body size.
TEST(FetchData, ASinkTakesTheBodyAndCanStopIt) {
    const QByteArray body(200000, 'x');
    CannedServer server(httpResponse(200, "OK", body));
    QByteArray sunk;
    qint64 lastTotal = 0;
    std::optional<FetchResult> r =
        fetch(HttpRequest(server.url()), FetchOptions{{},
                                                      [&](const QByteArray& piece) {
                                                          sunk += piece;
                                                          return true;
                                                      },
                                                      [&](qint64, qint64 total) { lastTotal = total; }});
    ASSERT_TRUE(r && r->ok());
    EXPECT_TRUE(r->data.isEmpty());
    EXPECT_EQ(sunk, body);
    EXPECT_EQ(lastTotal, body.size());

    // A sink that returns false cuts the transfer and turns it into a failure.
    r = fetch(HttpRequest(server.url()), FetchOptions{{}, [](const QByteArray&) { return false; }, {}});
    ASSERT_TRUE(r && !r->ok()) << "a sink that cannot take a piece ends the transfer";
}

// The first limit is a byte cap: 1024 * 1024 is reported as "1 MiB", and a body cut at the cap is
// discarded rather than returned in part.
TEST(FetchData, AnAnswerWithoutEndIsCutOffAtItsLimits) {
    using testsupport::EndlessServer;
    EndlessServer flood(EndlessServer::Pace::flood);
    const std::optional<FetchResult> large = fetch(flood.url(), "GET", {}, FetchLimits{1024 * 1024, 0});
    ASSERT_TRUE(large.has_value());
    ASSERT_FALSE(large->ok());
    EXPECT_EQ(large->error->cut, FetchCut::tooLarge);
    EXPECT_EQ(fetchErrorText(*large->error), "answer larger than 1 MiB");
    EXPECT_TRUE(large->data.isEmpty());

    // A byte now and then: the transfer time-out, which waits for silence, never comes.
    EndlessServer trickle(EndlessServer::Pace::trickle, 50);
    // The second limit is in milliseconds, reported as "0.5 s"; the 60000 ms transfer timeout,
    // which waits for silence, never fires while bytes keep coming, so the cut is tooSlow.
    const std::optional<FetchResult> slow = fetch(trickle.url(), "GET", {}, FetchLimits{1024, 500}, 60000);
    ASSERT_TRUE(slow.has_value());
    ASSERT_FALSE(slow->ok());
    EXPECT_EQ(slow->error->cut, FetchCut::tooSlow);
    EXPECT_EQ(fetchErrorText(*slow->error), "answer not complete after 0.5 s");
}

// A server that answers with a part of the body and then goes quiet, the connection left open.
TEST(FetchData, AStalledTransferSaysItTimedOut) {
    // The answer promises 100 bytes of body and sends fewer, and the socket is never closed, so
    // only the 300 ms transfer timeout can end the request.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nthe first bytes");
            });
        }
    });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    const std::optional<FetchResult> stalled = fetch(url, "GET", {}, {}, 300);
    ASSERT_TRUE(stalled.has_value());
    ASSERT_FALSE(stalled->ok());
    // The silence limit shows in seconds, so 300 ms reads "0.3 s".
    EXPECT_EQ(fetchErrorText(*stalled->error), "timed out: no data for 0.3 s")
        << "not \"Operation canceled\"";
    EXPECT_EQ(stalled->error->cut, FetchCut::stalled);
}

// The flag tells whether a status line came: with it, HTTP error codes are answers rather than
// failures, and a connection closed after the status still counts as a failure.
TEST(FetchData, TransportFailureClassification) {
    using E = QNetworkReply::NetworkError;
    EXPECT_FALSE(isTransportFailure(E::NoError, false));
    EXPECT_FALSE(isTransportFailure(E::ContentNotFoundError, true));
    EXPECT_FALSE(isTransportFailure(E::InternalServerError, true));
    EXPECT_FALSE(isTransportFailure(E::AuthenticationRequiredError, true));
    EXPECT_TRUE(isTransportFailure(E::ContentNotFoundError, false));
    EXPECT_TRUE(isTransportFailure(E::RemoteHostClosedError, true)) << "a transfer broken after the status";
    // Errors that are not HTTP statuses count as failures, whether or not the flag is set.
    EXPECT_TRUE(isTransportFailure(E::TimeoutError, false));
    EXPECT_TRUE(isTransportFailure(E::ProtocolFailure, true));
}

// A header value from outside with a line end in it (a token "TOK\r\nX-Injected: 1") would add a
// header of its own: no such request goes at all, and the server hears nothing. The answer's own
// headers come back, found in any case.
TEST(FetchData, ARequestWithAHeaderThatIsNotPlainIsNotSent) {
    // The answer carries an extra Retry-After header, read back at the end in two letter cases.
    CannedServer server(
        httpResponse(200, "OK", "fine").replace("Connection: close", "Retry-After: 7\r\nConnection: close"));
    // Each pair breaks the header rules in one way: CR LF, a NUL kept by the explicit length of
    // 10, a space or colon in the name, an empty name, DEL, and a bare LF.
    const QList<std::pair<QByteArray, QByteArray>> refused = {
        {"Authorization", "Bearer TOK\r\nX-Injected: 1"},
        {"Authorization", QByteArray("Bearer a\0b", 10)},
        {"X-Bad Name", "v"},
        {"X:Colon", "v"},
        {"", "v"},
        {"X-Del", "a\x7f"},
        {"X-Lf", "a\nb"}};
    for (const auto& [name, value] : refused) {
        SCOPED_TRACE(value.toStdString());
        HttpRequest request(server.url());
        // A valid header is set first, so one bad header refuses the whole request.
        request.setHeader("Accept", "text/plain");
        request.setHeader(name, value);
        const std::optional<FetchResult> r = fetch(request);
        ASSERT_TRUE(r.has_value());
        ASSERT_FALSE(r->ok());
        // The refusal has its own error code and a message of its own.
        EXPECT_EQ(r->error->code, fetcherror::kHeaderRefused);
        EXPECT_FALSE(fetchErrorText(*r->error).isEmpty());
    }
    // received spans all seven requests, so an empty buffer shows that none of them reached the
    // socket.
    EXPECT_TRUE(server.received.isEmpty()) << server.received.toStdString();

    HttpRequest plain(server.url());
    // Token characters such as ~ + / = and a tab inside a value are allowed.
    plain.setHeader("Authorization", "Bearer TOK-1.2_3~4+5/6=");
    plain.setHeader("X-Tabbed", "a\tb");
    const std::optional<FetchResult> r = fetch(plain);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->ok());
    EXPECT_TRUE(server.received.contains("Authorization: Bearer TOK-1.2_3~4+5/6=\r\n"));
    EXPECT_FALSE(server.received.contains("X-Injected"));
    // Header lookup ignores letter case, and a header that is absent gives an empty value.
    EXPECT_EQ(r->header("retry-after"), "7");
    EXPECT_EQ(r->header("Retry-After"), "7");
    EXPECT_TRUE(r->header("X-None").isEmpty());
}
