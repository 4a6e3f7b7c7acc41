/*
 * Forwards each call to the channel that the network module opens, and relays the channel's events
 * as this object's signals. Without the module there is no channel, and each method answers as an
 * unconnected link would.
 */
#include "platform/WebSocketLink.h"

#include <QPointer>
#include <QTimer>

WebSocketLink::WebSocketLink(const WebSocketOptions& options, QObject* parent) : QObject(parent) {
    const LoadedModule<NetworkBackend>& module = networkModule();
    NetworkBackend* backend = module.backend;
    // The fault is kept and channel_ stays null, which each method below checks.
    if (!backend) {
        moduleFault_ = module.fault;
        return;
    }
    // The channel goes with this object, and says nothing while it goes.
    WebSocketEvents events;
    events.connected = [this] { emit connected(); };
    events.textReceived = [this](const QString& text) { emit textReceived(text); };
    events.pong = [this] { emit pong(); };
    events.failed = [this] { emit failed(); };
    events.disconnected = [this] { emit disconnected(); };
    channel_ = backend->openChannel(options, std::move(events));
}

WebSocketLink::~WebSocketLink() = default;

void WebSocketLink::open(const QUrl& url) {
    if (channel_) return channel_->open(url);
    // Posted rather than emitted at once, so a caller still inside open() gets failed and then
    // disconnected only after open() returns. Because this object is the timer's context, the call
    // is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
        emit failed();
        emit disconnected();
    });
}

WebSocketLink::State WebSocketLink::state() const {
    return channel_ ? channel_->state() : State::unconnected;
}

qint64 WebSocketLink::sendText(const QString& text) {
    // -1 without a channel, which counts as nothing sent.
    return channel_ ? channel_->sendText(text) : -1;
}

void WebSocketLink::ping() {
    if (channel_) channel_->ping();
}

void WebSocketLink::close(int code) {
    if (channel_) channel_->close(code);
}

void WebSocketLink::abort() {
    if (channel_) channel_->abort();
}

int WebSocketLink::closeCode() const {
    return channel_ ? channel_->closeCode() : kCloseNormal;
}
