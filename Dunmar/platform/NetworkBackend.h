#pragma once

#include "platform/FetchData.h"
#include "platform/HttpRequest.h"
#include "platform/ProgramModule.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;

// The line between the program and its network module (libdunmar-network.so): plain data and
// callbacks only, so that neither side needs the other's symbols. The module brings the network,
// WebSocket and keyring libraries; one shell tab never needs any of them.

// A finished transfer as the module reports it; the program words the messages.
struct FetchAnswer {
    FetchResult result; // its error's text is the library's own, empty for a cut
    FetchCut cut = FetchCut::none;
    int transferTimeoutMs = 0; // the quiet time that counted as stalled
    QString refusedTarget;     // the host of a refused redirect
};

struct WebSocketOptions {
    qint64 maxMessageBytes = 1024 * 1024; // larger frames and messages are refused from their header on
    TlsTrust tls;
};

// What a WebSocket tells its owner; each runs on the thread that made it.
struct WebSocketEvents {
    std::function<void()> connected;
    std::function<void(const QString&)> textReceived;
    std::function<void()> pong;
    std::function<void()> failed; // before or instead of `disconnected`
    std::function<void()> disconnected;
};

// One WebSocket connection in the module.
class WebSocketChannel {
public:
    enum class State { unconnected, connecting, connected, closing };
    virtual ~WebSocketChannel() = default;
    virtual void open(const QUrl& url) = 0;
    virtual State state() const = 0;
    // What went out; 0 or less when nothing did.
    virtual qint64 sendText(const QString& text) = 0;
    virtual void ping() = 0;
    virtual void close(int code) = 0;
    virtual void abort() = 0;
    virtual int closeCode() const = 0;
};

class NetworkBackend {
public:
    virtual void fetch(const HttpRequest& request, FetchOptions options, QObject* context,
                       std::function<void(FetchAnswer)> done) = 0;
    virtual std::unique_ptr<WebSocketChannel> openChannel(const WebSocketOptions& options,
                                                          WebSocketEvents events) = 0;
    // The keyring (Secret Service): every answer comes later, on the calling thread.
    virtual void writeSecret(const QString& service, const QString& key, const QString& value,
                             std::function<void(bool written)> done) = 0;
    virtual void readSecret(const QString& service, const QString& key,
                            std::function<void(std::optional<QString>)> done) = 0;
    virtual void removeSecret(const QString& service, const QString& key, std::function<void()> done) = 0;

protected:
    ~NetworkBackend() = default;
};

// The module, loaded on the first call, or why it cannot be had (said once on stderr too). Every
// caller tells the user that fault as it is: it is neither "no connection" nor "nothing stored".
const LoadedModule<NetworkBackend>& networkModule();

// The module's one entry point, by this name.
extern "C" NetworkBackend* dunmarNetworkBackend();
