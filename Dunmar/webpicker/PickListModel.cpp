#include "webpicker/PickListModel.h"

#include "platform/Defaults.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/PageScripts.h"
#include "webpicker/PageText.h"
#include "webpicker/PageWorld.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>

namespace {

void ignoreAnswer(std::optional<QJsonObject>) {}

// The hover colours of the browser's highlight while a click is awaited; one is drawn for each
// picking.
constexpr QRgb kHoverColors[] = {0xff6b6b, 0x4ecdc4, 0x45b7d1, 0x96ceb4, 0xdda0dd,
                                 0xf7dc6f, 0xff9f7f, 0x87ceeb, 0xbb8fce, 0x82e0aa};
constexpr double kHoverAlpha = 0.28;

// The text value of an evaluation's answer; empty when there is none.
QString textValue(const std::optional<QJsonObject>& answer) {
    if (!answer) return {};
    const QJsonValue result = answer->value(QLatin1String("result"));
    if (!result.isObject()) return {};
    const QJsonValue value = result.toObject().value(QLatin1String("value"));
    return value.isString() ? value.toString() : QString();
}

// The picked markup as it is pasted and kept: cut at its limit, and what the page or this side left
// out named in a comment at its end, so that the reader of the paste knows it is not all.
QString markup(const QString& html, qint64 leftOutByPage) {
    const pagetext::Cut cut = pagetext::head(html, pagetext::kMaxMarkupChars);
    const qint64 more = std::max<qint64>(0, leftOutByPage) + cut.more;
    if (more == 0) return cut.text;
    return cut.text + QStringLiteral("<!-- ") + pagetext::moreCharacters(more) + QStringLiteral(" -->");
}

} // namespace

PickListModel::PickListModel(Defaults& defaults, ChromeCDPClient& cdp, QObject* parent)
    : QObject(parent), defaults_(defaults), cdp_(cdp), click_(cdp) {
    click_.onClicked = [this](qint64 node) { takeClick(node); };
    // The channel was opened again under the waiting picker: the browser is asked again.
    click_.onLost = [this] {
        if (picking_) armClick();
    };
}

void PickListModel::startPicking() {
    cdp_.runPageScript(pagescripts::resetScript(), ignoreAnswer);
    picking_ = true;
    pickerInstalled_ = false;
    emit pickingChanged(true);
    armClick();
    installPicker();
}

void PickListModel::installPicker() {
    const QPointer<PickListModel> self(this);
    cdp_.runPageScript(pagescripts::pickerScript(), [self](std::optional<QJsonObject>) {
        // A reset or a disconnect while the picker was on its way: nothing is awaited any more.
        if (!self || !self->picking_) return;
        self->pickerInstalled_ = true;
        if (self->pollTimer_) return;
        self->pollTimer_ = new QTimer(self);
        self->pollTimer_->setInterval(self->pollIntervalMs_);
        QObject::connect(self->pollTimer_, &QTimer::timeout, self, &PickListModel::pollPick);
        self->pollTimer_->start();
    });
}

void PickListModel::armClick() {
    const QColor hover = QColor::fromRgb(kHoverColors[QRandomGenerator::global()->bounded(10)]);
    QColor tint = hover;
    tint.setAlphaF(kHoverAlpha);
    const QPointer<PickListModel> self(this);
    click_.arm(tint, [self](bool taken) {
        if (!self || !self->picking_ || taken) return;
        // Picking in page script instead would let the page see the click (a listener on the window
        // runs before any on the document): no picking at all.
        self->stopPicking();
        emit self->pickingRefused();
    });
}

void PickListModel::takeClick(qint64 backendNodeId) {
    if (!picking_) return;
    const QPointer<PickListModel> self(this);
    cdp_.world().runOnNode(backendNodeId, pagescripts::pickNodeScript(),
                           [self](std::optional<QJsonObject> answer) {
                               if (!self || !self->picking_) return;
                               // Recorded: the poll takes it over. Anything else (the document went, the
                               // element lay in another frame's document): the next click is awaited again.
                               if (textValue(answer) == QLatin1String("picked")) return;
                               self->armClick();
                               self->installPicker();
                           });
}

void PickListModel::endPicking() {
    picking_ = false;
    pickerInstalled_ = false;
    click_.disarm();
    if (!pollTimer_) return;
    pollTimer_->stop();
    pollTimer_->deleteLater();
    pollTimer_ = nullptr;
}

void PickListModel::stopPicking() {
    const bool wasPicking = picking_;
    endPicking();
    if (wasPicking) emit pickingChanged(false);
}

void PickListModel::pollPick() {
    const QPointer<PickListModel> self(this);
    cdp_.runPageScript(pagescripts::pollScript(), [self](std::optional<QJsonObject> answer) {
        // A pick that has been taken over, or a reset meanwhile, leaves no poll to answer to.
        if (!self || !self->pollTimer_) return;
        const QString text = textValue(answer);
        // The page went elsewhere while the picker waited, and took the picker with its document:
        // picking goes on in the document shown now (the scripts run in the order called, so the
        // next poll finds it waiting there).
        if (text == QLatin1String("gone")) {
            // Once for the document that came (the polls already on their way say the same).
            if (!self->pickerInstalled_) return;
            self->pickerInstalled_ = false;
            self->armClick();
            return self->installPicker();
        }
        if (text.isEmpty()) return;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (!doc.isObject()) return;
        const QJsonValue html = doc.object().value(QLatin1String("html"));
        if (!html.isString() || html.toString().isEmpty()) return;
        self->endPicking();
        const QJsonObject meta = doc.object().value(QLatin1String("meta")).toObject();
        auto field = [&meta](const char* key) {
            return pagetext::head(meta.value(QLatin1String(key)).toString(), pagetext::kMaxPathChars).text;
        };
        const QString selector = field("selector");
        const qint64 tooLong =
            selector.isEmpty() ? std::max<qint64>(0, meta.value(QLatin1String("selectorTooLong")).toInteger())
                               : 0;
        self->add(markup(html.toString(), doc.object().value(QLatin1String("htmlMore")).toInteger()),
                  selector, field("innerText"), field("xpath"), tooLong);
    });
}

void PickListModel::add(const QString& html, const QString& selector, const QString& innerText,
                        const QString& xpath, qint64 selectorTooLong) {
    if (picks_.size() >= kMaxPicks) {
        const qint64 oldest = picks_.front().id;
        cdp_.runPageScript(pagescripts::unmarkScript(oldest), ignoreAnswer);
        const auto first = std::find_if(records_.begin(), records_.end(),
                                        [](const StoredRecord<PickEntry>& r) { return r.isReadable(); });
        if (first != records_.end()) records_.erase(first);
        syncPicks();
        emit removed(oldest);
    }
    const qint64 id = nextPickId_++;
    const PickColor& colour = pickColorFor(id);
    records_.append(StoredRecord<PickEntry>::made(
        {id, html, colour.hex, colour.color, selector, innerText, xpath, selectorTooLong}));
    syncPicks();
    cdp_.runPageScript(pagescripts::markScript(id), ignoreAnswer);
    emit added(picks_.back());
    save();
    emit pickingChanged(false);
    emit picked(html);
}

void PickListModel::remove(qint64 id) {
    cdp_.runPageScript(pagescripts::unmarkScript(id), ignoreAnswer);
    records_.removeIf([id](const StoredRecord<PickEntry>& r) { return r.value && r.value->id == id; });
    syncPicks();
    emit removed(id);
    save();
}

void PickListModel::syncPicks() {
    const QList<PickEntry> readable = storedrecords::values(records_);
    picks_.assign(readable.begin(), readable.end());
}

void PickListModel::save() {
    defaults_.setValue(kPicksKey, QString::fromUtf8(storedrecords::write(records_, pickRecordCodec())));
}

void PickListModel::restore() {
    if (!records_.isEmpty()) return;
    records_ = storedrecords::read(
        storedrecords::parts(defaults_, kPicksKey, storedrecords::Shape::arrayInText), pickRecordCodec());
    syncPicks();
    for (const StoredRecord<PickEntry>& record : records_) {
        if (!record.value) {
            emit keptUnreadable();
            continue;
        }
        const PickEntry& entry = *record.value;
        nextPickId_ = std::max(nextPickId_, entry.id + 1);
        emit added(entry);
        if (!entry.selector.isEmpty())
            cdp_.runPageScript(pagescripts::remarkScript(entry.id, entry.selector), ignoreAnswer);
    }
}

void PickListModel::clear() {
    records_.clear();
    picks_.clear();
    nextPickId_ = 0;
    emit cleared();
}

void PickListModel::resetMarks() {
    cdp_.runPageScript(pagescripts::clearAllScript(), ignoreAnswer);
    stopPicking();
}

void PickListModel::highlight(qint64 id, const QString& hex, const QString& selector) {
    cdp_.runPageScript(pagescripts::highlightScript(id, selector, hex), ignoreAnswer);
}

void PickListModel::unhighlight(qint64 id) {
    cdp_.runPageScript(pagescripts::unhighlightScript(id), ignoreAnswer);
}

void PickListModel::fetchComputedStyle(qint64 id, std::function<void(const QString&)> done) {
    const QPointer<PickListModel> self(this);
    cdp_.runPageScript(
        pagescripts::styleScript(id), [self, done = std::move(done)](std::optional<QJsonObject> answer) {
            const QString style = pagetext::head(textValue(answer), pagetext::kMaxStyleChars).text;
            if (self && !style.isEmpty()) done(style);
        });
}

void PickListModel::captureScreenshot(qint64 id, std::function<void(std::optional<QImage>)> done) {
    const QPointer<PickListModel> self(this);
    cdp_.captureElementScreenshot(id, [self, done = std::move(done)](std::optional<QByteArray> png) {
        if (!self) return;
        QImage image;
        if (png && image.loadFromData(*png, "PNG")) return done(image);
        done(std::nullopt);
    });
}
