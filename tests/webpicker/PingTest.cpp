// The channel's liveness check against a websocket server that never answers a ping by itself, and
// the browser launch's wait when no browser answers.
#include "Chromium.h"
#include "WebPickerTestSupport.h"

#include "webpicker/BrowserLauncher.h"
#include "webpicker/BrowserProfile.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/DevToolsPort.h"

#include "localisation/Loc.h"
#include "platform/Defaults.h"
#include "support/QtWarnings.h"
#include "support/ReservedPort.h"
#include "support/Waits.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Accepts websocket handshakes and keeps quiet: a ping is only remembered, and answered when the
// test says so.
class SilentWebSocketServer : public QObject {
public:
    SilentWebSocketServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                socket_ = socket;
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { ++closed; });
            }
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/devtools/page/silent").arg(server_.serverPort()); }
    void sendPong() {
        if (socket_) socket_->write(QByteArray("\x8a\x00", 2));
    }

    int connections = 0;
    int closed = 0;
    int pings = 0;

private:
    void read(QTcpSocket* socket) {
        buffer_ += socket->readAll();
        if (!handshaken_) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0) return;
            QByteArray key;
            for (const QByteArray& line : buffer_.left(end).split('\n'))
                if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
            const QByteArray accept =
                QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                    .toBase64();
            socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
            buffer_.remove(0, end + 4);
            handshaken_ = true;
        }
        // Client frames are masked; only short frames come here.
        while (buffer_.size() >= 6) {
            const int length = buffer_[1] & 0x7f;
            if (buffer_.size() < 6 + length) return;
            if ((buffer_[0] & 0x0f) == 0x9) ++pings;
            buffer_.remove(0, 6 + length);
        }
    }

    QTcpServer server_;
    QPointer<QTcpSocket> socket_;
    QByteArray buffer_;
    bool handshaken_ = false;
};

} // namespace

TEST(CommandChannel, AMissingPongDropsTheConnectionOnceAndALatePongChangesNothing) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    SilentWebSocketServer server;
    ChromeCDPClient client(defaults);
    client.setPingTimeoutMs(300);
    int lost = 0;
    client.onDisconnected = [&] { ++lost; };
    std::vector<bool> results;
    client.connect(server.url(), [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(server.pings, 1);
    EXPECT_FALSE(client.isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.closed == 1; }, testsupport::kPatienceMs))
        << "the connection is dropped";

    server.sendPong();
    testsupport::drainEvents();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(server.connections, 1) << "no second connection";
    EXPECT_EQ(server.closed, 1);
    EXPECT_EQ(lost, 0) << "a connection that never answered was never open";
}

TEST(BrowserLaunch, WithNoBrowserAnsweringTheWaitShowsFourteenTexts) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    // A port nobody listens on, and a "browser" that ends at once.
    const testsupport::ReservedPort reserved;
    const int port = reserved.port();
    qputenv(browser::kBrowserVariable, "false");
    ChromeCDPClient client(defaults);
    client.setPortOverride(port);
    client.setLaunchPollIntervalMs(1);
    QStringList texts;
    int done = 0;
    client.launchChrome([&](const LocText& text) { texts << text(); }, [&] { ++done; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done > 0; }, testsupport::kPatienceMs));
    EXPECT_EQ(texts.size(), 14);
    EXPECT_EQ(texts.value(0), "Waiting for Chrome..");
    EXPECT_EQ(texts.value(13), "Waiting for Chrome...") << "one ask left: 4 - (1 & 3) dots";
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(testsupport::await<bool>([&](auto d) { client.isAvailable(d); }));
    qunsetenv(browser::kBrowserVariable);
}

// The forced restart ends only the browser on the picker's own profile, says so, and then waits for
// the new one sixteen times (with nobody answering here) before it is done, once.
TEST(BrowserLaunch, AForcedRestartSaysItStopsThenWaitsSixteenTimes) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    qputenv(browser::kBrowserVariable, "false");
    ChromeCDPClient client(defaults);
    const testsupport::ReservedPort reserved;
    const int port = reserved.port();
    client.setPortOverride(port);
    client.setRelaunchPauseMs(1);
    client.setRelaunchPollIntervalMs(1);
    QStringList texts;
    int done = 0;
    client.forceRelaunchChrome([&](const LocText& text) { texts << text(); }, [&] { ++done; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done > 0; }, testsupport::kPatienceMs));
    ASSERT_EQ(texts.size(), 17) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.value(0), QString::fromStdString(Loc::stoppingChrome()));
    EXPECT_EQ(texts.value(1), "Waiting for Chrome....") << "sixteen asks left: 4 - (16 & 3) dots";
    testsupport::drainEvents();
    EXPECT_EQ(done, 1);
    qunsetenv(browser::kBrowserVariable);
}

// Another program on the picker's port, or another browser on its profile without that port, left
// the launch alternating between waiting and "not reachable". The browser starts on a free port
// instead (with that port's own profile), and the first text says why.
TEST(BrowserLaunch, APortOrProfileHeldElsewhereIsNamedAndAFreePortTaken) {
    QTemporaryDir dir;
    QTemporaryDir runtime;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv(browser::kBrowserVariable, ("chromium " + testsupport::headlessFlags().join(' ')).toUtf8());
    Defaults defaults(dir.filePath("defaults.json"));
    const auto launch = [](ChromeCDPClient& client, QStringList& texts) {
        // Fourteen asks a second apart: a browser starting on a busy machine may take a while.
        client.setLaunchPollIntervalMs(1000);
        int done = 0;
        client.launchChrome([&](const LocText& text) { texts << text(); }, [&] { ++done; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done > 0; }, 120000));
        return testsupport::await<bool>([&](auto d) { client.isAvailable(d); });
    };

    // A program that takes connections on the port and never answers.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    const int taken = squatter.serverPort();
    {
        // The program logs the change of port.
        const qtwarnings::Expected logged(QStringLiteral("is taken by another program"));
        ChromeCDPClient client(defaults);
        client.setPortOverride(taken);
        QStringList texts;
        const bool up = launch(client, texts);
        const int used = client.debugPort();
        const QString profile = browser::profileFolder(used).value_or(QString());
        testsupport::killBrowsersWithProfile(profile);
        EXPECT_NE(used, taken);
        EXPECT_TRUE(up) << texts.join(" | ").toStdString();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), QString::fromStdString(Loc::pickerPortTaken(taken, used)));
    }

    // A browser on the picker's profile for a free port, started without the debugging port.
    const testsupport::ReservedPort reserved;
    const int port = reserved.port();
    const QString held = browser::profileFolder(port).value_or(QString());
    ASSERT_FALSE(held.isEmpty());
    QProcess holder;
    const testsupport::SocketFolder holderTemporary(64);
    QProcessEnvironment holderEnvironment = QProcessEnvironment::systemEnvironment();
    holderEnvironment.insert("TMPDIR", QString::fromStdString(holderTemporary.path()));
    holder.setProcessEnvironment(holderEnvironment);
    holder.setProgram("chromium");
    holder.setArguments(testsupport::headlessFlags() + QStringList{"--user-data-dir=" + held, "about:blank"});
    holder.setStandardOutputFile(QProcess::nullDevice());
    holder.setStandardErrorFile(QProcess::nullDevice());
    holder.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser::processesWithProfile(held).empty(); },
                                testsupport::kPatienceMs));
    {
        const qtwarnings::Expected logged(QStringLiteral("holds the picker's profile"));
        ChromeCDPClient client(defaults);
        client.setPortOverride(port);
        QStringList texts;
        const bool up = launch(client, texts);
        const int used = client.debugPort();
        testsupport::killBrowsersWithProfile(browser::profileFolder(used).value_or(QString()));
        EXPECT_NE(used, port);
        EXPECT_TRUE(up) << texts.join(" | ").toStdString();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), QString::fromStdString(Loc::pickerProfileTaken(used)));
    }
    holder.kill();
    holder.waitForFinished(10000);
    testsupport::killBrowsersWithProfile(held);
    qunsetenv(browser::kBrowserVariable);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

// The picker's browser keeps what it makes in its temporary folder (its single-instance socket's
// folder, which it leaves behind however it ends) in a private folder of the picker's, never in the
// shared /tmp: the folder goes when the browser ends while the program runs, and what a browser
// killed after the program quit left goes before the next one starts.
TEST(BrowserLaunch, TheBrowsersTemporaryFilesStayInAFolderOfOursThatGoesWithIt) {
    QTemporaryDir dir;
    // Short enough for the browser's socket below the folder of ours in it.
    const testsupport::SocketFolder runtime(72);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path()));
    qputenv(browser::kBrowserVariable, ("chromium " + testsupport::headlessFlags().join(' ')).toUtf8());
    Defaults defaults(dir.filePath("defaults.json"));
    const testsupport::ReservedPort reserved;
    const int port = reserved.port();
    const QString temporary = browser::temporaryFolder(port);
    EXPECT_EQ(temporary,
              QString::fromStdString(runtime.filePath("dunmar-chrome-tmp-")) + QString::number(port));
    const QString profile = browser::profileFolder(port).value_or(QString());
    ASSERT_FALSE(profile.isEmpty());
    // Where the running browser's single-instance socket lies.
    const auto socketFolder = [&] {
        const QFileInfo socket(profile + QStringLiteral("/SingletonSocket"));
        return socket.isSymLink() ? QFileInfo(socket.symLinkTarget()).absolutePath() : QString();
    };
    // An ended browser's listening socket can outlive it for a moment (its helpers passed it around
    // in messages the kernel collects later): the next start waits for the port, as a user would.
    const auto portLetGo = [&] {
        return QTest::qWaitFor([&] { return devtools::portIsFree(port); }, testsupport::kPatienceMs);
    };
    const auto start = [&](ChromeCDPClient& client) {
        client.setPortOverride(port);
        client.setLaunchPollIntervalMs(1000);
        int done = 0;
        client.launchChrome({}, [&] { ++done; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done > 0; }, 120000));
        EXPECT_TRUE(testsupport::await<bool>([&](auto d) { client.isAvailable(d); }));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QFileInfo::exists(socketFolder()); }, testsupport::kPatienceMs));
    };
    {
        ChromeCDPClient client(defaults);
        start(client);
        EXPECT_EQ(QFileInfo(socketFolder()).absolutePath(), temporary) << socketFolder().toStdString();
        EXPECT_EQ(QFileInfo(temporary).permissions().toInt() & 0x0077, 0) << "the folder is private";
        // The browser ends (the user quits it): its folder goes with it.
        EXPECT_GT(browser::terminateProcessesWithProfile(profile), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(temporary); }, 60000))
            << "left: "
            << QDir(temporary)
                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                   .join(' ')
                   .toStdString();
    }
    ASSERT_TRUE(portLetGo());
    QString left;
    {
        ChromeCDPClient client(defaults);
        start(client);
        left = socketFolder();
    }
    // Killed after the program has gone: nobody was there to remove what it left.
    testsupport::killAndAwaitEnd(browser::processesWithProfile(profile));
    ASSERT_TRUE(browser::processesWithProfile(profile).empty());
    ASSERT_TRUE(portLetGo());
    ASSERT_TRUE(QFileInfo::exists(left));
    {
        ChromeCDPClient client(defaults);
        start(client);
        EXPECT_FALSE(QFileInfo::exists(left)) << "a killed browser's files outlived the next start";
        EXPECT_EQ(QFileInfo(socketFolder()).absolutePath(), temporary);
        testsupport::killBrowsersWithProfile(profile);
    }
    EXPECT_FALSE(QFileInfo::exists(temporary));
    QDir(profile).removeRecursively();
    qunsetenv(browser::kBrowserVariable);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}
