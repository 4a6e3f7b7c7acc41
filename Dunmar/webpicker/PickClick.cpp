#include "webpicker/PickClick.h"

#include "webpicker/ChromeCDPClient.h"

#include <QPointer>
#include <QTimer>

namespace {

QJsonObject rgba(const QColor& c) {
    return {{QStringLiteral("r"), c.red()},
            {QStringLiteral("g"), c.green()},
            {QStringLiteral("b"), c.blue()},
            {QStringLiteral("a"), c.alphaF()}};
}

} // namespace

PickClick::PickClick(ChromeCDPClient& cdp, QObject* parent) : QObject(parent), cdp_(cdp) {
    connect(&cdp_, &ChromeCDPClient::eventReceived, this, &PickClick::takeEvent);
    connect(&cdp_, &ChromeCDPClient::channelDropped, this, &PickClick::channelDropped);
}

void PickClick::channelDropped() {
    if (!wanted_) return;
    ++request_;
    armed_ = false;
    wanted_ = false;
    const QPointer<PickClick> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->onLost) self->onLost();
    });
}

void PickClick::arm(const QColor& hover, std::function<void(bool)> done) {
    const quint64 request = ++request_;
    armed_ = false;
    wanted_ = true;
    const QPointer<PickClick> self(this);
    const auto answered = [self, request, done](bool on) {
        if (!self || request != self->request_) return;
        self->armed_ = on;
        self->wanted_ = on;
        if (done) done(on);
    };
    // Each step only once the one before it is in force: the browser answers a request for the mode
    // without an error even when its overlay is off, and then takes no click at all.
    const QJsonObject mode{
        {QStringLiteral("mode"), QStringLiteral("searchForNode")},
        {QStringLiteral("highlightConfig"),
         QJsonObject{{QStringLiteral("contentColor"), rgba(hover)}, {QStringLiteral("showInfo"), false}}}};
    cdp_.cdpCommand(QStringLiteral("DOM.enable"), {}, [self, answered, mode](std::optional<QJsonObject> dom) {
        if (!self) return;
        if (!dom) return answered(false);
        self->cdp_.cdpCommand(QStringLiteral("Overlay.enable"), {},
                              [self, answered, mode](std::optional<QJsonObject> overlay) {
                                  if (!self) return;
                                  if (!overlay) return answered(false);
                                  self->cdp_.cdpCommand(QStringLiteral("Overlay.setInspectMode"), mode,
                                                        [answered](std::optional<QJsonObject> set) {
                                                            answered(set.has_value());
                                                        });
                              });
    });
}

void PickClick::disarm() {
    ++request_;
    armed_ = false;
    wanted_ = false;
    if (!cdp_.isOpen()) return;
    // The browser asks for a highlight configuration even to end the mode.
    cdp_.cdpCommand(QStringLiteral("Overlay.setInspectMode"),
                    {{QStringLiteral("mode"), QStringLiteral("none")},
                     {QStringLiteral("highlightConfig"), QJsonObject()}},
                    {});
}

void PickClick::takeEvent(const QString& method, const QJsonObject& params) {
    if (method != QLatin1String("Overlay.inspectNodeRequested")) return;
    const QJsonValue node = params.value(QLatin1String("backendNodeId"));
    // A click the browser took for a mode this side has ended meanwhile is not a pick.
    if (!armed_ || !node.isDouble()) return;
    disarm();
    if (onClicked) onClicked(node.toInteger());
}
