/*
 * Keeps the newest usage answer in the settings under one key, as JSON text wrapped in a JSON
 * string. `load` unwraps the string, parses the object and checks its members through
 * AIUsageData::fromJson; a stored value that fails any step is set aside. `store` writes the new
 * answer and copies over any members of the kept answer that are not in `fields()`, so members
 * this program does not read survive a rewrite.
 */
#include "aiusage/AIUsageCache.h"

#include "platform/Defaults.h"
#include "platform/StoredRecords.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace aiusagecache {

namespace {

// The members an answer is read from, with their types.
const QList<RecordField>& fields() {
    // Every member AIUsageData::toJson can write; `store` passes this list to notUnderstood, so
    // only members outside it are carried over from the kept text.
    static const QList<RecordField> fields{
        {QStringLiteral("fiveHour"), QJsonValue::Object},
        {QStringLiteral("sevenDay"), QJsonValue::Object},
        {QStringLiteral("sevenDayOpus"), QJsonValue::Object},
        {QStringLiteral("sevenDaySonnet"), QJsonValue::Object},
        {QStringLiteral("extraUsageEnabled"), QJsonValue::Bool},
        {QStringLiteral("extraUsageUtilization"), QJsonValue::Double},
        {QStringLiteral("fetchedAt"), QJsonValue::Double},
    };
    return fields;
}

// The kept answer's text; none when there is none or it is no text.
std::optional<QByteArray> storedText(const Defaults& defaults) {
    const std::optional<QByteArray> stored = defaults.jsonText(kKey);
    if (!stored) return std::nullopt;
    const std::optional<QJsonValue> value = jsontext::parse(*stored);
    if (!value || !value->isString()) return std::nullopt;
    return value->toString().toUtf8();
}

} // namespace

std::optional<AIUsageData> load(Defaults& defaults) {
    // With no stored value there is nothing to set aside. Only a value that is present but
    // unreadable reaches the setAside below.
    if (!defaults.jsonText(kKey)) return std::nullopt;
    const std::optional<QByteArray> text = storedText(defaults);
    const QJsonDocument document = text ? QJsonDocument::fromJson(*text) : QJsonDocument();
    const std::optional<AIUsageData> data =
        document.isObject() ? AIUsageData::fromJson(document.object()) : std::nullopt;
    if (!data) defaults.setAside(kKey);
    return data;
}

void store(Defaults& defaults, const AIUsageData& data) {
    QByteArray text = QJsonDocument(data.toJson()).toJson(QJsonDocument::Compact);
    // A kept value that is not a JSON string adds nothing, and the new answer is written alone.
    if (const std::optional<QByteArray> kept = storedText(defaults))
        text = storedrecords::withMembers(text, storedrecords::notUnderstood(*kept, fields()));
    defaults.setValue(kKey, QString::fromUtf8(text));
}

} // namespace aiusagecache
