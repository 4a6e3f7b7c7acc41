#include "Chromium.h"

#include "webpicker/BrowserLauncher.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <csignal>

namespace testsupport {

PageServer::PageServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                *received += socket->readAll();
                if (!received->contains("\r\n\r\n")) return;
                const QList<QByteArray> request = received->left(received->indexOf("\r\n")).split(' ');
                const QString path = QString::fromLatin1(request.value(1));
                const bool known = pages_.contains(path);
                const QByteArray body = known ? pages_.value(path) : QByteArrayLiteral("not found");
                socket->write(
                    (known ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                    QByteArrayLiteral("\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ") +
                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString PageServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

namespace {

// One GET /json/list on the browser's port, answered whole and naming a page target.
bool listsAPage(int port) {
    QTcpSocket socket;
    QByteArray reply;
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&socket] {
        socket.write("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { reply += socket.readAll(); });
    const auto whole = [&] {
        const qsizetype headerEnd = reply.indexOf("\r\n\r\n");
        if (headerEnd < 0) return false;
        const QByteArray header = reply.left(headerEnd).toLower();
        const qsizetype field = header.indexOf("content-length:");
        if (field < 0) return socket.state() == QAbstractSocket::UnconnectedState;
        const qsizetype length =
            header.mid(field + 15, header.indexOf("\r\n", field) - field - 15).trimmed().toLongLong();
        return reply.size() - headerEnd - 4 >= length;
    };
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    const bool answered = QTest::qWaitFor(
        [&] { return whole() || socket.state() == QAbstractSocket::UnconnectedState; }, 20000);
    return answered && whole() && reply.startsWith("HTTP/1.1 200") && reply.contains("\"page\"");
}

} // namespace

QStringList headlessFlags() {
    return {"--headless",
            "--no-sandbox",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync"};
}

bool Chromium::start(const QString& url, const QStringList& flags) {
    process_ = std::make_unique<QProcess>();
    temporary_ = std::make_unique<SocketFolder>(64);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(temporary_->path()));
    process_->setProcessEnvironment(environment);
    process_->setProgram(QStringLiteral("chromium"));
    process_->setArguments(
        flags + QStringList{"--remote-debugging-port=0", "--user-data-dir=" + profile_.path(), url});
    // The browser's complaints about a missing session bus and the like are of no interest here.
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start();
    if (!process_->waitForStarted(10000)) return false;
    // The browser writes the port it chose into the profile's first line once it listens.
    QFile portFile(profile_.filePath(QStringLiteral("DevToolsActivePort")));
    if (!QTest::qWaitFor([&] { return portFile.exists() && portFile.size() > 0; }, 30000)) return false;
    if (!portFile.open(QIODevice::ReadOnly)) return false;
    port_ = portFile.readLine().trimmed().toInt();
    // The port is written before the first answer, which on a busy machine can take longer than
    // the picker gives a browser that is up: started means answering, with its first page.
    return port_ > 0 && QTest::qWaitFor([&] { return listsAPage(port_); }, 60000);
}

namespace {

// Every process whose command line names the folder, the browser's helpers included.
std::vector<pid_t> processesNaming(const QString& folder) {
    std::vector<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (ok && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(folder.toLocal8Bit()))
            found.push_back(pid);
    }
    return found;
}

bool hasEnded(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    // "pid (name) state ...": the name may hold anything, the state follows its last parenthesis.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size()) return true;
    const char state = line.at(close + 2);
    return state == 'Z' || state == 'X';
}

} // namespace

void killAndAwaitEnd(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
    (void)QTest::qWaitFor(
        [&] { return std::all_of(pids.begin(), pids.end(), [](pid_t pid) { return hasEnded(pid); }); },
        kPatienceMs);
}

void killBrowsersWithProfile(const QString& profileFolder) {
    // A browser that ends as a crash leaves its socket's folder in the temporary folder (the
    // profile's SingletonSocket points into it): read where it is first, and remove it once the
    // browser is gone.
    const QFileInfo socket(profileFolder + QStringLiteral("/SingletonSocket"));
    const QString socketFolder =
        socket.isSymLink() ? QFileInfo(socket.symLinkTarget()).absolutePath() : QString();
    // The browser and its helpers, which may still write into the profile until they have ended.
    std::vector<pid_t> browsers = browser::processesWithProfile(profileFolder);
    for (pid_t pid : processesNaming(profileFolder))
        if (std::find(browsers.begin(), browsers.end(), pid) == browsers.end()) browsers.push_back(pid);
    killAndAwaitEnd(browsers);
    // A helper the browser started while it was being killed ends with it.
    (void)QTest::qWaitFor(
        [&] {
            for (pid_t pid : processesNaming(profileFolder)) ::kill(pid, SIGKILL);
            return processesNaming(profileFolder).empty();
        },
        10000);
    // Only a folder of the browser's own naming, never the profile or the temporary folder itself.
    if (QFileInfo(socketFolder).fileName().startsWith(QLatin1String("org.chromium.Chromium.")) &&
        processesNaming(profileFolder).empty())
        QDir(socketFolder).removeRecursively();
    // The picker's own browser keeps its temporary files in a folder of the picker's, named by the
    // port as its profile is: that folder goes too.
    static const QRegularExpression picker(QStringLiteral("^dunmar-chrome-debug-([0-9]+)"));
    const QRegularExpressionMatch match = picker.match(QFileInfo(profileFolder).fileName());
    if (match.hasMatch())
        browser::removeTemporaryFolderIfUnused(browser::temporaryFolder(match.captured(1).toInt()),
                                               profileFolder);
}

void Chromium::kill() {
    if (!process_) return;
    process_->kill();
    process_->waitForFinished(10000);
    killBrowsersWithProfile(profile_.path());
    process_.reset();
    temporary_.reset();
}

Chromium::~Chromium() {
    kill();
}

} // namespace testsupport
