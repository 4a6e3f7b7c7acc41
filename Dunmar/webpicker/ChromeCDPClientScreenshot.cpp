// The client's picture of a picked element: found by its mark, measured, and taken in one message.
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/PageScripts.h"

#include <QJsonArray>
#include <QPointer>
#include <QtEndian>
#include <cmath>

namespace {

// The width and height a PNG's header gives; none for bytes that are not a PNG.
std::optional<std::pair<quint32, quint32>> pngSize(const QByteArray& png) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (png.size() < 24 || !png.startsWith(signature) || png.mid(12, 4) != "IHDR") return std::nullopt;
    return std::make_pair(qFromBigEndian<quint32>(png.constData() + 16),
                          qFromBigEndian<quint32>(png.constData() + 20));
}

} // namespace

void ChromeCDPClient::captureElementScreenshot(qint64 pickId,
                                               std::function<void(std::optional<QByteArray>)> done) {
    // The box model wants a node, not a selector: find the marked element from the document first.
    // Its box is in the coordinates of the visible part of the page, the screenshot's clip in those
    // of the whole page, so the page's scroll offset is added. The picture comes in device pixels:
    // the page's pixel ratio (read where the page cannot change it) scales the clip once more.
    const QPointer<ChromeCDPClient> self(this);
    auto nothing = [done] { done(std::nullopt); };
    const QString selector = QStringLiteral("[data-pk-pick-%1]").arg(pickId);
    auto capture = [self, done, nothing](double x, double y, double width, double height, double ratio) {
        // A page's element can be as large as the page likes; its picture is scaled down to a size
        // whose PNG, even of noise, stays well inside one message, and whose image stays small.
        const double devicePixels = width * height * ratio * ratio;
        const double scale = std::min(1.0, std::sqrt(kMaxScreenshotPixels / devicePixels));
        const QJsonObject clip{{QStringLiteral("x"), x},
                               {QStringLiteral("y"), y},
                               {QStringLiteral("width"), width},
                               {QStringLiteral("height"), height},
                               {QStringLiteral("scale"), scale}};
        // The element may reach beyond the visible part of the page (a tall one, one scrolled half
        // out): the browser draws all of it for the picture, not only what the window shows.
        self->cdpCommand(QStringLiteral("Page.captureScreenshot"),
                         {{QStringLiteral("format"), QStringLiteral("png")},
                          {QStringLiteral("clip"), clip},
                          {QStringLiteral("captureBeyondViewport"), true}},
                         [self, done, nothing](std::optional<QJsonObject> result) {
                             if (!self || !result) return nothing();
                             const QJsonValue data = result->value(QLatin1String("data"));
                             if (!data.isString()) return nothing();
                             const auto decoded = QByteArray::fromBase64Encoding(
                                 data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                             if (!decoded || decoded.decoded.isEmpty()) return nothing();
                             // A picture larger than asked for (a ratio the page's world did not
                             // tell) is not decoded: rounding aside, it is refused.
                             const auto size = pngSize(decoded.decoded);
                             if (!size || double(size->first) * size->second > kMaxScreenshotPixels * 1.02)
                                 return nothing();
                             done(decoded.decoded);
                         });
    };
    auto measure = [self, nothing, capture](qint64 nodeId, double ratio) {
        self->cdpCommand(
            QStringLiteral("DOM.getBoxModel"), {{QStringLiteral("nodeId"), nodeId}},
            [self, nothing, capture, ratio](std::optional<QJsonObject> result) {
                if (!self || !result) return nothing();
                const QJsonValue model = result->value(QLatin1String("model"));
                const QJsonArray c = model.toObject().value(QLatin1String("content")).toArray();
                if (!model.isObject() || c.size() < 6) return nothing();
                for (int i = 0; i < 6; ++i)
                    if (!c[i].isDouble()) return nothing();
                const double x = c[0].toDouble(), y = c[1].toDouble();
                const double width = c[2].toDouble() - x, height = c[5].toDouble() - y;
                if (!(width > 0) || !(height > 0)) return nothing();
                self->cdpCommand(
                    QStringLiteral("Page.getLayoutMetrics"), {},
                    [self, nothing, capture, x, y, width, height, ratio](std::optional<QJsonObject> metrics) {
                        if (!self || !metrics) return nothing();
                        QJsonObject viewport = metrics->value(QLatin1String("cssLayoutViewport")).toObject();
                        if (viewport.isEmpty())
                            viewport = metrics->value(QLatin1String("layoutViewport")).toObject();
                        const double pageX = viewport.value(QLatin1String("pageX")).toDouble();
                        const double pageY = viewport.value(QLatin1String("pageY")).toDouble();
                        capture(x + pageX, y + pageY, width, height, ratio);
                    });
            });
    };
    auto find = [self, nothing, measure, selector](double ratio) {
        self->cdpCommand(
            QStringLiteral("DOM.getDocument"), {{QStringLiteral("depth"), 0}},
            [self, nothing, measure, selector, ratio](std::optional<QJsonObject> result) {
                if (!self || !result) return nothing();
                const QJsonValue root =
                    result->value(QLatin1String("root")).toObject().value(QLatin1String("nodeId"));
                if (!root.isDouble()) return nothing();
                self->cdpCommand(
                    QStringLiteral("DOM.querySelector"),
                    {{QStringLiteral("nodeId"), root.toInteger()}, {QStringLiteral("selector"), selector}},
                    [self, nothing, measure, ratio](std::optional<QJsonObject> found) {
                        if (!self || !found) return nothing();
                        const qint64 nodeId = found->value(QLatin1String("nodeId")).toInteger();
                        if (nodeId <= 0) return nothing();
                        measure(nodeId, ratio);
                    });
            });
    };
    runPageScript(pagescripts::pixelRatioScript(), [self, nothing, find](std::optional<QJsonObject> answer) {
        if (!self || !answer) return nothing();
        const QJsonValue ratio =
            answer->value(QLatin1String("result")).toObject().value(QLatin1String("value"));
        // Without the ratio the picture's size is not known: none is taken.
        if (!ratio.isDouble() || !(ratio.toDouble() > 0) || !std::isfinite(ratio.toDouble()))
            return nothing();
        find(ratio.toDouble());
    });
}
