#include "app/process/InstanceServer.h"

#include "app/process/SingleInstanceLock.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Connections a burst of starts may queue before the loop takes them.
constexpr int kBacklog = 50;
// After the process ran out of descriptors, the waiting connection would wake the loop again at
// once; accepting pauses this long instead.
constexpr int kAcceptPauseMs = 1000;
} // namespace

// One connected client, read without blocking until its line is whole, it sends too much, it
// ends, or its time is up.
struct InstanceServer::Client {
    explicit Client(int descriptor) : fd(descriptor), notifier(descriptor, QSocketNotifier::Read) {
        deadline.setSingleShot(true);
    }
    ~Client() { close(); }
    void close() {
        if (fd < 0) return;
        notifier.setEnabled(false);
        deadline.stop();
        ::close(fd);
        fd = -1;
    }
    bool isOpen() const { return fd >= 0; }

    int fd;
    QByteArray received;
    QSocketNotifier notifier;
    QTimer deadline;
};

InstanceServer::InstanceServer(const QString& socketPath, QObject* parent)
    : QObject(parent), socketPath_(socketPath) {
    listenAgain();
}

InstanceServer::~InstanceServer() {
    stopListening();
}

bool InstanceServer::isListening() const {
    return listenFd_ >= 0;
}

void InstanceServer::stopListening() {
    if (!isListening()) return;
    acceptNotifier_.reset();
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(QFile::encodeName(socketPath_).constData());
}

void InstanceServer::listenAgain() {
    if (isListening()) return;
    const QByteArray path = QFile::encodeName(socketPath_);
    if (path.isEmpty()) return;
    const instancelock::SocketAddress address(path.toStdString());
    if (!address.address()) {
        std::fprintf(stderr, "Dunmar: a second start cannot reach this copy: no socket at %s\n",
                     path.constData());
        return;
    }

    // Only the holder of the lock gets here, so a file under the name was left by a copy that
    // crashed, and would make the bind fail.
    ::unlink(path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(address.address()), sizeof(sockaddr_un)) != 0) {
        std::fprintf(stderr, "Dunmar: a second start cannot reach this copy: %s: %s\n", path.constData(),
                     std::strerror(errno));
        ::close(fd);
        return;
    }
    // Nobody can connect before listen(), so making the new file the user's own in between leaves
    // no moment at which another user could reach the running copy.
    if (::chmod(path.constData(), S_IRWXU) != 0 || ::listen(fd, kBacklog) != 0) {
        ::close(fd);
        ::unlink(path.constData());
        return;
    }
    listenFd_ = fd;
    acceptNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(acceptNotifier_.get(), &QSocketNotifier::activated, this, [this] { acceptClients(); });
}

void InstanceServer::acceptClients() {
    while (isListening()) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                QSocketNotifier* notifier = acceptNotifier_.get();
                notifier->setEnabled(false);
                QTimer::singleShot(kAcceptPauseMs, notifier, [notifier] { notifier->setEnabled(true); });
            }
            return;
        }
        const auto open = std::count_if(clients_.begin(), clients_.end(),
                                        [](const std::unique_ptr<Client>& c) { return c->isOpen(); });
        if (open >= kMaxClients) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>(fd);
        Client* c = client.get();
        connect(&c->notifier, &QSocketNotifier::activated, this, [this, c] { readFrom(*c); });
        connect(&c->deadline, &QTimer::timeout, this, [this, c] { finish(*c); });
        c->deadline.start(clientTimeout);
        clients_.push_back(std::move(client));
    }
}

void InstanceServer::readFrom(Client& client) {
    char buffer[kMaxLineBytes];
    while (client.isOpen()) {
        const qsizetype room = kMaxLineBytes - client.received.size();
        const ssize_t got = ::recv(client.fd, buffer, std::size_t(room), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) { // ended, or failed, before a whole line
            finish(client);
            return;
        }
        client.received.append(buffer, got);
        const qsizetype end = client.received.indexOf('\n');
        if (end >= 0) {
            const bool show = client.received.left(end + 1) == instancelock::kShowMessage;
            finish(client);
            // Last: showing the window may end this object.
            if (show && onShowRequested) onShowRequested();
            return;
        }
        if (client.received.size() >= kMaxLineBytes) finish(client); // not ours
    }
}

void InstanceServer::finish(Client& client) {
    client.close();
    // Freed on a later pass of the loop: this may run inside the client's own notifier signal.
    QTimer::singleShot(0, this, [this] {
        std::erase_if(clients_, [](const std::unique_ptr<Client>& c) { return !c->isOpen(); });
    });
}
