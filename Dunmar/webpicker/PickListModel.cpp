#include "webpicker/PickListModel.h"

#include "platform/Defaults.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/PageScripts.h"
#include "webpicker/PageText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

void ignoreAnswer(std::optional<QJsonObject>) {}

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
    : QObject(parent), defaults_(defaults), cdp_(cdp) {}

void PickListModel::startPicking() {
    cdp_.runPageScript(pagescripts::resetScript(), ignoreAnswer);
    picking_ = true;
    emit pickingChanged(true);
    const QPointer<PickListModel> self(this);
    cdp_.runPageScript(pagescripts::pickerScript(), [self](std::optional<QJsonObject>) {
        // A reset or a disconnect while the picker was on its way: nothing is awaited any more.
        if (!self || !self->picking_) return;
        if (self->pollTimer_) {
            self->pollTimer_->stop();
            self->pollTimer_->deleteLater();
        }
        self->pollTimer_ = new QTimer(self);
        self->pollTimer_->setInterval(self->pollIntervalMs_);
        QObject::connect(self->pollTimer_, &QTimer::timeout, self, &PickListModel::pollPick);
        self->pollTimer_->start();
    });
}

void PickListModel::endPicking() {
    picking_ = false;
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
        if (text == QLatin1String("gone"))
            return self->cdp_.runPageScript(pagescripts::pickerScript(), ignoreAnswer);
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
        self->add(markup(html.toString(), doc.object().value(QLatin1String("htmlMore")).toInteger()),
                  field("selector"), field("innerText"), field("xpath"));
    });
}

void PickListModel::add(const QString& html, const QString& selector, const QString& innerText,
                        const QString& xpath) {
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
    records_.append(
        StoredRecord<PickEntry>::made({id, html, colour.hex, colour.color, selector, innerText, xpath}));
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
