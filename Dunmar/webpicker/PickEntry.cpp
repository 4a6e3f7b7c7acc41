#include "webpicker/PickEntry.h"

#include <QJsonObject>
#include <cmath>

const std::array<PickColor, 5>& pickColors() {
    static const std::array<PickColor, 5> colors{{
        {QColor::fromRgbF(1.0f, 0.42f, 0.42f), QStringLiteral("#FF6B6B")},
        {QColor::fromRgbF(0.27f, 0.72f, 0.82f), QStringLiteral("#45B7D1")},
        {QColor::fromRgbF(0.97f, 0.86f, 0.44f), QStringLiteral("#F7DC6F")},
        {QColor::fromRgbF(0.59f, 0.81f, 0.68f), QStringLiteral("#96CEB4")},
        {QColor::fromRgbF(0.87f, 0.63f, 0.87f), QStringLiteral("#DE99DE")},
    }};
    return colors;
}

const PickColor& pickColorFor(qint64 id) {
    // A negative id (never stored by us) still lands on a colour.
    const qint64 n = static_cast<qint64>(pickColors().size());
    return pickColors()[static_cast<size_t>(((id % n) + n) % n)];
}

namespace {

QByteArray encodePick(const PickEntry& p) {
    // Written by hand so that the members keep their order (QJsonObject sorts its keys).
    return "{\"id\":" + QByteArray::number(p.id) + ",\"html\":" + jsontext::quote(p.html) +
           ",\"hex\":" + jsontext::quote(p.hex) + ",\"selector\":" + jsontext::quote(p.selector) +
           ",\"innerText\":" + jsontext::quote(p.innerText) + ",\"xpath\":" + jsontext::quote(p.xpath) +
           (p.selectorTooLong > 0 ? ",\"selectorTooLong\":" + QByteArray::number(p.selectorTooLong)
                                  : QByteArray()) +
           "}";
}

std::optional<PickEntry> decodePick(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QLatin1String("id"));
    if (!id.isDouble()) return std::nullopt;
    const double number = id.toDouble();
    if (std::trunc(number) != number || std::abs(number) > 9.0e15) return std::nullopt;
    PickEntry entry;
    entry.id = static_cast<qint64>(number);
    for (auto [key, field] : {std::pair{"html", &entry.html}, std::pair{"hex", &entry.hex},
                              std::pair{"selector", &entry.selector},
                              std::pair{"innerText", &entry.innerText}, std::pair{"xpath", &entry.xpath}}) {
        const QJsonValue member = o.value(QLatin1String(key));
        if (!member.isString()) return std::nullopt;
        *field = member.toString();
    }
    // Optional: a record without it was written before it was kept, or has a selector.
    const QJsonValue tooLong = o.value(QLatin1String("selectorTooLong"));
    if (tooLong.isDouble() && tooLong.toDouble() >= 1 && tooLong.toDouble() <= 9.0e15)
        entry.selectorTooLong = static_cast<qint64>(tooLong.toDouble());
    entry.color = pickColorFor(entry.id).color;
    return entry;
}

} // namespace

QByteArray encodePickRecords(const std::vector<PickEntry>& picks) {
    QList<QByteArray> records;
    for (const PickEntry& pick : picks) records << encodePick(pick);
    return storedrecords::listText(records);
}

const RecordCodec<PickEntry>& pickRecordCodec() {
    static const RecordCodec<PickEntry> codec{
        decodePick,
        encodePick,
        {{QStringLiteral("id"), QJsonValue::Double},
         {QStringLiteral("html"), QJsonValue::String},
         {QStringLiteral("hex"), QJsonValue::String},
         {QStringLiteral("selector"), QJsonValue::String},
         {QStringLiteral("innerText"), QJsonValue::String},
         {QStringLiteral("xpath"), QJsonValue::String}},
        // "selectorTooLong" is read where it is there and written where it applies: not listed, a
        // record without it is whole, and one with a value of another type keeps it as written.
    };
    return codec;
}
