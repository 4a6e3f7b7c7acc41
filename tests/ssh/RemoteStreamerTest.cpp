// The remote streamer against a relay on 127.0.0.1: a websocket server in secure mode with the
// test certificate.
#include "ssh/RemoteStreamer.h"

#include "RelayServer.h"
#include "support/Waits.h"
#include "terminalview/Utf8StreamDecoder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>
#include <gtest/gtest.h>
#include <memory>

using namespace relaytest;

namespace {

constexpr int kShortReconnectMs = 200;

class Streaming : public testing::Test {
protected:
    void SetUp() override {
        streamer.setTlsTrust(clientTls());
        streamer.setReconnectDelay(kShortReconnectMs);
        streamer.relayHost = [this] { return relay.host(); };
        streamer.storedCodeIfEnabled = [this]() -> std::optional<QString> {
            if (!enabled) return std::nullopt;
            return storedCode;
        };
    }
    void TearDown() override {
        streamer.stop();
        testsupport::drainEvents();
    }
    bool waitForConnections(size_t n) {
        return QTest::qWaitFor([&] { return relay.connections.size() >= n; }, 20000);
    }
    // The messages of connection `i` of the given type.
    QList<QJsonObject> messages(size_t i, const QString& type) const {
        QList<QJsonObject> out;
        for (const QJsonObject& m : relay.connections.at(i)->messages)
            if (m.value("type") == type) out << m;
        return out;
    }

    Relay relay;
    RemoteStreamer streamer;
    bool enabled = true;
    QString storedCode = "000777";
};

} // namespace

TEST_F(Streaming, RegistersWithTheCodeAndSendsOutputOnlyOnceConfirmed) {
    relay.confirm = false;
    streamer.start("004217");
    ASSERT_TRUE(waitForConnections(1));
    const auto registered = [&] {
        for (size_t i = 0; i < relay.connections.size(); ++i)
            if (!messages(i, "register").isEmpty()) return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(registered, testsupport::kPatienceMs));
    EXPECT_EQ(relay.path, "/relay/");
    const QJsonObject reg = messages(0, "register").first();
    EXPECT_EQ(reg, (QJsonObject{{"type", "register"}, {"role", "mac"}, {"code", "004217"}}))
        << "the code as a string, leading zeros kept";

    // Nothing but the confirmation connects; output before it is dropped, not kept for later.
    QWebSocket* relaySide = relay.connections[0]->socket;
    for (const char* other : {R"({"type":"hello"})", R"({"code":"1"})", "not json", "[1,2]"})
        relaySide->sendTextMessage(other);
    relaySide->sendBinaryMessage(R"({"type":"registered"})");
    streamer.send("early");
    relaySide->sendTextMessage(R"({"type":"registered","viewer":"phone"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.isConnected(); }, testsupport::kPatienceMs));

    // A character split across two reads reaches the relay whole.
    Utf8StreamDecoder decoder;
    for (const QByteArray& piece : {QByteArray("caf\xc3"), QByteArray("\xa9 ok")})
        if (const std::optional<QString> text = decoder.decode(piece); text && !text->isEmpty())
            streamer.send(*text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages(0, "output").size() >= 2; }, testsupport::kPatienceMs));
    QString received;
    for (const QJsonObject& m : messages(0, "output")) received += m.value("data").toString();
    EXPECT_EQ(received, QString::fromUtf8("café ok"));
    EXPECT_FALSE(received.contains("early"));
}

TEST_F(Streaming, ReconnectsWithTheStoredCodeWhileEnabledAndNeverAfterStop) {
    streamer.start("123456");
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.isConnected(); }, testsupport::kPatienceMs));

    // The relay drops the connection: a new one registers with the stored code after the delay.
    relay.connections[0]->socket->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !streamer.isConnected(); }, testsupport::kPatienceMs));
    ASSERT_TRUE(waitForConnections(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.isConnected(); }, testsupport::kPatienceMs));
    EXPECT_EQ(messages(1, "register").first().value("code"), "000777");
    EXPECT_EQ(relay.maxOpen, 1) << "one live connection throughout";

    // Switched off: the relay sees a normal closure and nothing comes back.
    enabled = false;
    streamer.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openCount() == 0; }, testsupport::kPatienceMs));
    EXPECT_EQ(relay.connections[1]->closeCode, 1000);
    // Nothing can come back: no socket and no retry is left that could connect.
    EXPECT_EQ(streamer.state(), RemoteStreamer::State::off);
    EXPECT_FALSE(streamer.isReconnectPending());
    EXPECT_EQ(relay.connections.size(), 2u);
    streamer.send("after stop");
    testsupport::drainEvents();
    EXPECT_TRUE(messages(1, "output").isEmpty());
}

TEST_F(Streaming, ARestartClosesTheOldConnectionAndALostOneWhileDisabledStaysLost) {
    streamer.start("111111");
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.isConnected(); }, testsupport::kPatienceMs));
    streamer.start("222222");
    EXPECT_FALSE(streamer.isConnected()) << "the new connection has to register first";
    ASSERT_TRUE(waitForConnections(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.isConnected() && relay.openCount() == 1; },
                                testsupport::kPatienceMs));
    EXPECT_FALSE(relay.connections[0]->open);
    EXPECT_EQ(relay.connections[0]->closeCode, 1000);
    EXPECT_EQ(messages(1, "register").first().value("code"), "222222");

    enabled = false;
    relay.connections[1]->socket->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !streamer.isConnected(); }, testsupport::kPatienceMs));
    EXPECT_EQ(streamer.state(), RemoteStreamer::State::off) << "switched off: no reconnect";
    EXPECT_FALSE(streamer.isReconnectPending());
    EXPECT_EQ(relay.connections.size(), 2u);
}

TEST_F(Streaming, WithoutARelayNothingConnects) {
    streamer.relayHost = [] { return QString(); };
    streamer.start("123456");
    // No socket was opened and no attempt is scheduled: nothing can reach the relay later.
    EXPECT_EQ(streamer.state(), RemoteStreamer::State::off);
    EXPECT_FALSE(streamer.isReconnectPending());
    testsupport::drainEvents();
    EXPECT_TRUE(relay.connections.empty());
    EXPECT_FALSE(streamer.isConnected());
}

TEST_F(Streaming, OutputBeyondTheQueueLimitIsDroppedAndCounted) {
    streamer.start("123456");
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.isConnected(); }, testsupport::kPatienceMs));
    streamer.setMaxQueuedBytes(64 * 1024);
    const QString piece(4096, QChar('x'));
    constexpr int kPieces = 200;
    // All at once, as a flooding shell would, without the loop getting a turn to write.
    for (int i = 0; i < kPieces; ++i) streamer.send(piece);
    EXPECT_GT(streamer.droppedMessages(), 0);
    EXPECT_EQ(streamer.droppedBytes(), streamer.droppedMessages() * 4096);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return messages(0, "output").size() + streamer.droppedMessages() == kPieces; },
                        testsupport::kPatienceMs));
}

TEST_F(Streaming, AnUnreachableRelayIsRetriedWithGrowingWaitsForAsLongAsStreamingIsOn) {
    streamer.setReconnectDelay(100, 400);
    relay.stopListening();
    QList<int> waits;
    QObject::connect(&streamer, &RemoteStreamer::stateChanged, &streamer, [&] {
        if (streamer.state() == RemoteStreamer::State::waitingToRetry) waits << streamer.retryDelayMs();
    });
    streamer.start("123456");
    ASSERT_TRUE(QTest::qWaitFor([&] { return waits.size() >= 5; }, testsupport::kPatienceMs));
    EXPECT_EQ(waits.mid(0, 5), (QList<int>{100, 200, 400, 400, 400})) << "doubled up to the cap";

    // The relay is back: the next attempt connects, and a loss after that is retried soon again.
    ASSERT_TRUE(relay.listenAgain());
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.isConnected(); }, testsupport::kPatienceMs));
    EXPECT_EQ(streamer.state(), RemoteStreamer::State::connected);
    waits.clear();
    relay.connections.back()->socket->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waits.isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(waits.first(), 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.isConnected(); }, testsupport::kPatienceMs));

    // Switched off: the relay going away is not retried.
    enabled = false;
    relay.stopListening();
    relay.connections.back()->socket->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !streamer.isConnected(); }, testsupport::kPatienceMs));
    EXPECT_EQ(streamer.state(), RemoteStreamer::State::off);
    EXPECT_FALSE(streamer.isReconnectPending());
}

// A relay that takes the connection but never confirms the registration, and a server that takes
// the TCP connection but never answers the handshake: each attempt is given up on after the time
// limit and tried again on the same growing schedule as an unreachable relay, until one confirms.
TEST_F(Streaming, ARelayThatNeverConfirmsOrNeverAnswersIsGivenUpOnAndRetried) {
    streamer.setReconnectDelay(100, 400);
    streamer.setRegisterTimeout(300);
    QList<int> waits;
    QObject::connect(&streamer, &RemoteStreamer::stateChanged, &streamer, [&] {
        if (streamer.state() == RemoteStreamer::State::waitingToRetry) {
            EXPECT_EQ(streamer.lastFailure(), RemoteStreamer::Failure::noAnswer);
            waits << streamer.retryDelayMs();
        }
    });

    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection()) held << socket;
    });
    streamer.relayHost = [&] { return QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()); };
    streamer.start("123456");
    ASSERT_TRUE(QTest::qWaitFor([&] { return waits.size() >= 2; }, testsupport::kPatienceMs));
    EXPECT_EQ(waits.mid(0, 2), (QList<int>{100, 200}));
    EXPECT_GE(held.size(), 2);

    relay.confirm = false;
    streamer.relayHost = [this] { return relay.host(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return waits.size() >= 5; }, testsupport::kPatienceMs));
    EXPECT_EQ(waits.mid(2, 3), (QList<int>{400, 400, 400})) << "the same schedule, doubled up to the cap";
    EXPECT_FALSE(streamer.isConnected());
    // Each attempt that got as far as registering (on a busy machine the limit may come first)
    // registered again with the stored code.
    const auto registered = [&] {
        for (size_t i = 0; i < relay.connections.size(); ++i)
            if (!messages(i, "register").isEmpty()) return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(registered, testsupport::kPatienceMs));
    for (size_t i = 0; i < relay.connections.size(); ++i)
        for (const QJsonObject& message : messages(i, "register"))
            EXPECT_EQ(message.value("code"), "000777") << "each attempt registers again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openCount() <= 1; }, testsupport::kPatienceMs))
        << "given up means closed";

    // A limit the busy machine can meet, so that the confirmation comes within it.
    streamer.setRegisterTimeout(5000);
    relay.confirm = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.isConnected(); }, testsupport::kPatienceMs));
    EXPECT_EQ(streamer.state(), RemoteStreamer::State::connected);
    // Confirmed: the limit no longer applies.
    const size_t attempts = relay.connections.size();
    EXPECT_TRUE(testsupport::waitForTimerStartedBefore(600));
    EXPECT_TRUE(streamer.isConnected());
    EXPECT_EQ(relay.connections.size(), attempts);
}

TEST_F(Streaming, AStalledRelayGetsABoundedQueueThatDropsAndNeverWaits) {
    // The relay's own thread stops reading: what the streamer writes piles up in the kernel's
    // buffers, then in the socket, then in the queue, and no further.
    QThread relayThread;
    relayThread.start();
    QObject inRelayThread;
    inRelayThread.moveToThread(&relayThread);
    std::unique_ptr<Relay> stalled;
    QMetaObject::invokeMethod(
        &inRelayThread, [&stalled] { stalled = std::make_unique<Relay>(); }, Qt::BlockingQueuedConnection);
    streamer.relayHost = [host = stalled->host()] { return host; };
    streamer.start("123456");
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.isConnected(); }, testsupport::kPatienceMs));
    QSemaphore resume;
    QMetaObject::invokeMethod(stalled.get(), [&resume] { resume.acquire(); });

    const QString piece(4096, QChar('y'));
    qint64 mostHeld = 0;
    bool leftDecodingAlone = false;
    for (int i = 0; i < 16384 && streamer.droppedMessages() < 1000; ++i) {
        streamer.send(piece);
        mostHeld = std::max(mostHeld, streamer.queuedBytes());
        leftDecodingAlone |= !streamer.hasRoom();
        if (i % 64 == 0) QCoreApplication::processEvents();
    }
    EXPECT_GE(streamer.droppedMessages(), 1000);
    EXPECT_LE(mostHeld, RemoteStreamer::kMaxQueuedBytes + RemoteStreamer::kMaxSocketBacklogBytes);
    EXPECT_TRUE(leftDecodingAlone) << "a full queue tells the panes not to prepare output for it";
    EXPECT_TRUE(streamer.isConnected());
    EXPECT_EQ(streamer.state(), RemoteStreamer::State::dropping) << "the row says that output is dropped";

    // The relay reads again: the queue drains and output flows.
    resume.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamer.queuedBytes() == 0; }, testsupport::kPatienceMs));
    EXPECT_TRUE(streamer.hasRoom());
    EXPECT_EQ(streamer.state(), RemoteStreamer::State::connected);
    QMetaObject::invokeMethod(
        &inRelayThread, [&stalled] { stalled.reset(); }, Qt::BlockingQueuedConnection);
    relayThread.quit();
    relayThread.wait();
}
