#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

// The running copy's end of the single-instance socket: a later start connects and asks for the
// window, and onShowRequested runs. Only the holder of the lock listens, so a socket file left by
// a crashed copy is removed first. A plain Unix socket on the event loop: the start of the program
// does not load a network library for one short line.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(const QString& socketPath, QObject* parent = nullptr);
    ~InstanceServer() override;
    bool isListening() const;
    // Handing over to another copy: this one stops listening (and removes the socket file) before
    // the other starts, so that its own socket is never removed from under it; and listens again
    // when the other copy could not start.
    void stopListening();
    void listenAgain();

    std::function<void()> onShowRequested;

    // A client that has not sent its line by then is closed; read when a client connects.
    std::chrono::milliseconds clientTimeout{3000};

    // The one line is short; more bytes than this without a line end are not ours.
    static constexpr int kMaxLineBytes = 64;
    // Clients talking at the same time; one more is closed at once, so that a flood of connections
    // costs neither descriptors nor memory.
    static constexpr int kMaxClients = 8;

private:
    struct Client;
    void acceptClients();
    void readFrom(Client& client);
    void finish(Client& client);

    QString socketPath_;
    int listenFd_ = -1;
    std::unique_ptr<QSocketNotifier> acceptNotifier_;
    std::vector<std::unique_ptr<Client>> clients_;
};
