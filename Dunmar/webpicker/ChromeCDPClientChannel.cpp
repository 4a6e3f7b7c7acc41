// The client's websocket half: one channel to a tab, numbered commands and their answers.
#include "platform/OffThread.h"
#include "platform/WebSocketLink.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/DevToolsTargets.h"
#include "webpicker/PageScripts.h"
#include "webpicker/PageWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <utility>

void ChromeCDPClient::connect(const QString& wsUrl, std::function<void(bool)> done) {
    disconnect();
    const QUrl url(wsUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(false); });
        return;
    }
    const quint64 generation = ++generation_;
    pendingConnect_ = std::move(done);
    url_ = url;
    // A page decides how large an answer is (a string value, an element's markup); a frame or a
    // message past the limit is refused from its header on, before any of it is held. The
    // handshake carries no Origin header: the browser answers 403 to one that does.
    socket_ = new WebSocketLink(WebSocketOptions{kMaxMessageBytes, {}}, this);

    // The check resolves once: by the pong, by a failure before it, or by the time-out.
    auto resolve = [this, generation](bool ok) {
        if (generation != generation_ || !pendingConnect_) return;
        reopening_ = false;
        std::function<void(bool)> finish = std::move(pendingConnect_);
        pendingConnect_ = nullptr;
        if (!ok) disconnect();
        finish(ok);
    };
    QObject::connect(socket_, &WebSocketLink::connected, this, [this, generation] {
        if (generation == generation_) socket_->ping();
    });
    QObject::connect(socket_, &WebSocketLink::pong, this, [resolve] { resolve(true); });
    QObject::connect(socket_, &WebSocketLink::textReceived, this, [this, generation](const QString& text) {
        if (generation == generation_) takeMessage(text);
    });
    QObject::connect(socket_, &WebSocketLink::disconnected, this, [this, generation, resolve] {
        if (generation != generation_) return;
        if (pendingConnect_) return resolve(false);
        if (socket_->closeCode() == WebSocketLink::kCloseTooMuchData) return reopenAfterRefusedAnswer();
        if (onDisconnected) onDisconnected();
    });
    QObject::connect(socket_, &WebSocketLink::failed, this, [this, resolve] {
        if (pendingConnect_) resolve(false);
    });
    QTimer::singleShot(pingTimeoutMs_, this, [resolve] { resolve(false); });
    socket_->open(url);
}

void ChromeCDPClient::disconnect() {
    ++generation_;
    reopening_ = false;
    if (socket_) {
        WebSocketLink* socket = socket_;
        socket_ = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        if (socket->state() == WebSocketLink::State::connected)
            socket->close(WebSocketLink::kCloseGoingAway);
        else
            socket->abort();
        socket->deleteLater();
    }
    pendingCallbacks_.clear();
    inbox_.clear();
    messageId_ = 0;
    // Another channel is another session of the browser: the world is looked for again.
    world_->forget();
    emit channelDropped();
    // An attempt that was still waiting for its ping learns that it lost.
    if (pendingConnect_) {
        std::function<void(bool)> finish = std::move(pendingConnect_);
        pendingConnect_ = nullptr;
        QTimer::singleShot(0, this, [finish = std::move(finish)] { finish(false); });
    }
}

void ChromeCDPClient::fail(Completion completion) {
    if (completion)
        QTimer::singleShot(0, this, [completion = std::move(completion)] { completion(std::nullopt); });
}

void ChromeCDPClient::cdpCommand(const QString& method, const QJsonObject& params, Completion completion) {
    if (!socket_) return fail(std::move(completion));
    if (reopening_) {
        heldWhileReopening_.push_back({method, params, std::move(completion)});
        return;
    }
    const qint64 id = ++messageId_;
    const QJsonObject command{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    const QString text = QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
    pendingCallbacks_.insert(id, std::move(completion));
    const bool sent = socket_->state() == WebSocketLink::State::connected && socket_->sendText(text) > 0;
    if (!sent) fail(pendingCallbacks_.take(id));
}

void ChromeCDPClient::reopenAfterRefusedAnswer() {
    // The socket refused an answer past the limit and closed the channel. The tab is still there:
    // the commands that were waiting get no answer, and a fresh channel to the same tab takes over
    // without the owner seeing a loss; only when the tab cannot be reached again is it one.
    qWarning("DevTools: an answer larger than %lld bytes was refused",
             static_cast<long long>(kMaxMessageBytes));
    const QHash<qint64, Completion> waiting = std::exchange(pendingCallbacks_, {});
    const QPointer<ChromeCDPClient> self(this);
    connect(url_.toString(), [self](bool ok) {
        if (!self) return;
        // Commands given meanwhile waited for the new channel.
        std::vector<HeldCommand> held = std::exchange(self->heldWhileReopening_, {});
        for (HeldCommand& command : held) {
            if (ok)
                self->cdpCommand(command.method, command.params, std::move(command.completion));
            else
                self->fail(std::move(command.completion));
        }
        // A channel that could not be opened again is lost; one replaced meanwhile by a new connect
        // is not.
        if (!ok && !self->socket_ && self->onDisconnected) self->onDisconnected();
    });
    reopening_ = true;
    for (const Completion& completion : waiting) fail(completion);
}

void ChromeCDPClient::takeMessage(const QString& text) {
    // Most answers are a few hundred bytes; a screenshot or a cut page answer can be megabytes,
    // whose decoding would hold the window, so those are decoded on a worker. Messages are still
    // handled in the order they came.
    if (text.size() < kDecodeOnWorkerChars) {
        if (inbox_.empty()) return handleMessage(QJsonDocument::fromJson(text.toUtf8()));
        inbox_.push_back(QJsonDocument::fromJson(text.toUtf8()));
        return;
    }
    const quint64 generation = generation_;
    const quint64 slot = inboxFirst_ + inbox_.size();
    inbox_.emplace_back();
    offthread::run(
        this, [text] { return QJsonDocument::fromJson(text.toUtf8()); },
        [this, generation, slot](QJsonDocument doc) {
            // An answer for a channel that has gone since would meet the new channel's numbers.
            if (generation != generation_ || slot < inboxFirst_ || slot - inboxFirst_ >= inbox_.size())
                return;
            inbox_[slot - inboxFirst_] = std::move(doc);
            handleDecoded();
        });
}

void ChromeCDPClient::handleDecoded() {
    // A completion may close the channel (and empty the inbox) or take further messages.
    const quint64 generation = generation_;
    while (generation == generation_ && !inbox_.empty() && inbox_.front().has_value()) {
        const QJsonDocument doc = std::move(*inbox_.front());
        inbox_.pop_front();
        ++inboxFirst_;
        handleMessage(doc);
    }
}

void ChromeCDPClient::handleMessage(const QJsonDocument& doc) {
    if (!doc.isObject()) return;
    const QJsonObject answer = doc.object();
    const QJsonValue id = answer.value(QLatin1String("id"));
    // Events carry a method and no id; ids are whole numbers.
    if (id.isUndefined()) {
        const QJsonValue method = answer.value(QLatin1String("method"));
        if (!method.isString()) return;
        const QJsonObject params = answer.value(QLatin1String("params")).toObject();
        world_->takeEvent(method.toString(), params);
        emit eventReceived(method.toString(), params);
        return;
    }
    if (!id.isDouble() || id.toDouble() != static_cast<double>(id.toInteger())) return;
    const auto it = pendingCallbacks_.find(id.toInteger());
    if (it == pendingCallbacks_.end()) return;
    Completion completion = std::move(it.value());
    pendingCallbacks_.erase(it);
    const QJsonValue result = answer.value(QLatin1String("result"));
    if (completion)
        completion(result.isObject() ? std::optional<QJsonObject>(result.toObject()) : std::nullopt);
}

void ChromeCDPClient::evaluate(const QString& script, Completion completion) {
    cdpCommand(QStringLiteral("Runtime.evaluate"),
               {{QStringLiteral("expression"), script}, {QStringLiteral("returnByValue"), true}},
               std::move(completion));
}

void ChromeCDPClient::runPageScript(const pagescripts::PageScript& script, Completion completion) {
    world_->run(script, std::move(completion));
}

void ChromeCDPClient::navigate(const QString& typed) {
    const std::optional<QString> url = devtools::navigationUrl(typed);
    if (!url) return;
    cdpCommand(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), *url}},
               [](std::optional<QJsonObject>) {});
}

void ChromeCDPClient::setChromeWindowBounds(int width, int height, int left, int top,
                                            const QString& targetId) {
    const QPointer<ChromeCDPClient> self(this);
    cdpCommand(QStringLiteral("Browser.getWindowForTarget"), {{QStringLiteral("targetId"), targetId}},
               [self, width, height, left, top](std::optional<QJsonObject> result) {
                   if (!self || !result) return;
                   const QJsonValue windowId = result->value(QLatin1String("windowId"));
                   if (!windowId.isDouble()) return;
                   const QJsonObject bounds{{QStringLiteral("width"), width},
                                            {QStringLiteral("height"), height},
                                            {QStringLiteral("left"), left},
                                            {QStringLiteral("top"), top}};
                   self->cdpCommand(QStringLiteral("Browser.setWindowBounds"),
                                    {{QStringLiteral("windowId"), windowId.toInteger()},
                                     {QStringLiteral("bounds"), bounds}},
                                    [](std::optional<QJsonObject>) {});
               });
}
