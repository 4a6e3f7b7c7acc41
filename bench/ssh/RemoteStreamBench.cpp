// A shown terminal under a flood of output (`yes` in a real bash), its output mirrored to a relay on
// 127.0.0.1 that has stopped reading, beside the same flood with mirroring off and with a relay that
// reads. The read loop must take output as fast with a stalled relay as without one: what the relay
// cannot take is dropped, never waited for. Prints MiB/s of each and the ratio to mirroring off.
#include "ssh/RemoteStreamer.h"
#include "terminalview/TerminalView.h"
#include "terminalview/TerminalViewHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Reads one file of the TLS fixtures under the source tree whole; the relay's certificate and key
// and the streamer's trust all come from here, so the two sides match.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(DUNMAR_SOURCE_DIR "/tests/fixtures/tls/") + QLatin1String(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The relay: confirms every registration and otherwise only reads, on a thread of its own.
class Relay : public QObject {
public:
    // Listens on port 0, so the system picks a free port; host() is read only after construction.
    // VerifyNone means the relay asks the streamer for no certificate of its own.
    Relay() : server_(QStringLiteral("relay"), QWebSocketServer::SecureMode) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(QSslCertificate(fixture("localhost.crt")));
        ssl.setPrivateKey(QSslKey(fixture("localhost.key"), QSsl::Rsa));
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(ssl);
        server_.listen(QHostAddress::LocalHost, 0);
        // Each accepted socket is parented to the relay, so destroying the relay closes it. Only a
        // text message containing "register" in quotes gets an answer; everything else is read and
        // dropped.
        connect(&server_, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QWebSocket::textMessageReceived, socket, [socket](const QString& text) {
                    if (text.contains(QLatin1String("\"register\"")))
                        socket->sendTextMessage(QStringLiteral(R"({"type":"registered"})"));
                });
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QWebSocketServer server_;
};

// A host whose only job is to pass the view's mirrored output to the streamer; with a null
// streamer the view is told no stream is connected, which is the "off" case.
class StreamingHost : public TerminalViewHost {
public:
    explicit StreamingHost(RemoteStreamer* streamer) : streamer_(streamer) {}
    bool perform(Action) override { return false; }
    void ringBell(TerminalView*) override {}
    const std::vector<SearchHighlight>& searchHighlights(const TerminalView*) const override { return none_; }
    int searchCurrentIndex(const TerminalView*) const override { return -1; }
    // Reports the stream as unconnected whenever the streamer has no room, not just when it is
    // disconnected.
    bool isRemoteStreamConnected() const override { return streamer_ && streamer_->hasRoom(); }
    void sendRemoteOutput(const QString& text) override {
        if (streamer_) streamer_->send(text);
    }

private:
    RemoteStreamer* streamer_;
    std::vector<SearchHighlight> none_;
};

enum Mirror { off = 0, stalledRelay = 1, readingRelay = 2 };
// Set by the off run and used for every later ratio. ArgsProduct runs off first, so the stalled
// and reading runs can compare against it.
double offMiBPerSecond = 0;

void floodWhileMirroring(benchmark::State& state) {
    const auto mirror = static_cast<Mirror>(state.range(0));
    // The relay is built and later destroyed on its own thread through BlockingQueuedConnection,
    // so its sockets live there. Its host is known before the streamer is set up.
    QThread relayThread;
    relayThread.start();
    QObject inRelayThread;
    inRelayThread.moveToThread(&relayThread);
    std::unique_ptr<Relay> relay;
    QMetaObject::invokeMethod(
        &inRelayThread, [&relay] { relay = std::make_unique<Relay>(); }, Qt::BlockingQueuedConnection);
    RemoteStreamer streamer;
    streamer.setTlsTrust(TlsTrust{{QSslCertificate(fixture("localhost.crt")).toPem()}});
    streamer.relayHost = [host = relay->host()] { return host; };
    QSemaphore resume;
    if (mirror != off) {
        streamer.start(QStringLiteral("123456"));
        if (!QTest::qWaitFor([&] { return streamer.isConnected(); }, 20000)) {
            state.SkipWithError("the relay did not confirm");
            return;
        }
        // Queues a wait on the semaphore into the relay thread's event loop. From then on the
        // relay's sockets stay open but are never read, until the release below.
        if (mirror == stalledRelay)
            QMetaObject::invokeMethod(&inRelayThread, [&resume] { resume.acquire(); });
    }

    QTemporaryDir home;
    // An empty home, so bash reads none of the user's start-up files.
    qputenv("HOME", QFile::encodeName(home.path()));
    StreamingHost host(mirror == off ? nullptr : &streamer);
    TerminalView view(&host, QRect(0, 0, 660, 420), QStringLiteral("/bin/bash"), QString(), QString(),
                      PtySessionSettings{home.path(), {}});
    view.show();
    if (!QTest::qWaitFor([&] { return view.process().shellReady(); }, 20000)) {
        state.SkipWithError("the shell did not start");
        return;
    }
    view.process().write(QStringLiteral("yes 'a line of output to mirror'\r"));
    const std::int64_t start = view.perf.readBytes;
    // Measuring starts only after 4 MiB (4 << 20 = 4,194,304 bytes) have been read, so the flood
    // is already at full speed.
    if (!QTest::qWaitFor([&] { return view.perf.readBytes > start + (4 << 20); }, 20000)) {
        state.SkipWithError("no flood");
        return;
    }

    const std::int64_t bytesBefore = view.perf.readBytes;
    QElapsedTimer clock;
    clock.start();
    // Each of the three iterations runs the event loop for range(1) = 1000 ms. For example, 300
    // MiB read over about 3 s gives about 100 MiB/s.
    for (auto _ : state) QTest::qWait(int(state.range(1)));
    const double seconds = double(clock.elapsed()) / 1000.0;
    const double mibPerSecond = double(view.perf.readBytes - bytesBefore) / seconds / double(1 << 20);
    state.counters["MiB_per_s"] = mibPerSecond;
    if (mirror == off) offMiBPerSecond = mibPerSecond;
    if (offMiBPerSecond > 0) state.counters["ratio_to_off"] = mibPerSecond / offMiBPerSecond;
    state.counters["dropped_MiB"] = double(streamer.droppedBytes()) / double(1 << 20);
    state.counters["held_KiB"] = double(streamer.queuedBytes()) / 1024.0;
    // Byte 3 is Ctrl+C, which ends `yes` in the shell.
    view.process().write(QByteArrayView("\x03", 1));

    // Must come before the blocking reset below. In the stalled case the relay thread is still
    // waiting on the semaphore, and the reset would otherwise never run. In the other cases it
    // only adds an unused permit.
    resume.release();
    streamer.stop();
    QMetaObject::invokeMethod(
        &inRelayThread, [&relay] { relay.reset(); }, Qt::BlockingQueuedConnection);
    relayThread.quit();
    relayThread.wait();
}
BENCHMARK(floodWhileMirroring)
    ->ArgsProduct({{off, stalledRelay, readingRelay}, {1000}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless the environment already chooses one, so no display is
    // needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
