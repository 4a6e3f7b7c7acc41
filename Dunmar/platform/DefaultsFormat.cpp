#include "platform/DefaultsFormat.h"

#include "platform/JsonText.h"

#include <QBitArray>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace defaultsformat {

namespace {

constexpr auto kDoubleTag = "$double";

QByteArray indent(int depth) {
    return QByteArray(4 * depth, ' ');
}

// Items of a container, each on its own line one level deeper than the brackets.
QByteArray container(const QList<QByteArray>& items, char open, char close, int depth) {
    if (items.isEmpty()) return QByteArray(1, open) + close;
    QByteArray out(1, open);
    for (qsizetype i = 0; i < items.size(); ++i) {
        out += '\n' + indent(depth + 1) + items[i];
        if (i + 1 < items.size()) out += ',';
    }
    return out + '\n' + indent(depth) + close;
}

// The length of the valid UTF-8 sequence at `i`, or 0 when the byte there starts none (a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a sequence cut short).
qsizetype utf8Length(QByteArrayView t, qsizetype i) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(t[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > t.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (qsizetype k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace

std::optional<std::vector<jsontext::Part>> members(QByteArrayView file, QStringList* unreadable) {
    if (std::optional<std::vector<jsontext::Part>> read = jsontext::members(file)) return read;
    // Each byte that is no UTF-8 stands in as '?', which keeps every offset: where the text is JSON
    // apart from those bytes, the members read, and those that held one are known by their place.
    QByteArray mended = file.toByteArray();
    QBitArray invalid(mended.size());
    bool anyInvalid = false;
    for (qsizetype i = 0; i < mended.size();) {
        const qsizetype length = utf8Length(mended, i);
        if (length > 0) {
            i += length;
            continue;
        }
        mended[i] = '?';
        invalid.setBit(i++);
        anyInvalid = true;
    }
    if (!anyInvalid) return std::nullopt;
    std::optional<std::vector<jsontext::Part>> read = jsontext::members(mended);
    if (!read) return std::nullopt;
    std::vector<jsontext::Part> kept;
    qsizetype from = 0;
    for (jsontext::Part& part : *read) {
        // Only blanks, ':' and ',' stand between one member's value and the next member's name.
        const qsizetype start = mended.indexOf(part.keyText, from);
        const qsizetype end = mended.indexOf(part.text, start + part.keyText.size()) + part.text.size();
        from = end;
        bool holdsInvalid = false;
        for (qsizetype at = start; at < end && !holdsInvalid; ++at) holdsInvalid = invalid.testBit(at);
        if (!holdsInvalid) {
            kept.push_back(std::move(part));
        } else if (unreadable) {
            const QByteArray name = file.sliced(start, part.keyText.size()).toByteArray();
            *unreadable << QString::fromUtf8(name.mid(1, name.size() - 2));
        }
    }
    return kept;
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isInteger(const QVariant& v) {
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

QVariant fromJson(const QJsonValue& j) {
    switch (j.type()) {
    case QJsonValue::Bool:
        return j.toBool();
    case QJsonValue::String:
        return j.toString();
    case QJsonValue::Double: {
        double d = j.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9.0e15) return qint64(d);
        return d;
    }
    case QJsonValue::Array: {
        QVariantList l;
        for (const QJsonValue& e : j.toArray()) l.append(fromJson(e));
        return l;
    }
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        if (o.size() == 1 && o.contains(kDoubleTag) && o.value(kDoubleTag).isDouble())
            return o.value(kDoubleTag).toDouble();
        QVariantMap m;
        for (auto it = o.begin(); it != o.end(); ++it) m.insert(it.key(), fromJson(it.value()));
        return m;
    }
    default:
        return {};
    }
}

std::optional<QByteArray> text(const QVariant& v, int depth) {
    if (v.metaType() == QMetaType::fromType<jsontext::RawJson>()) return v.value<jsontext::RawJson>().text;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "true" : "false");
    case QMetaType::QString:
        return jsontext::quote(v.toString());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        const QByteArray number = jsontext::compact(QJsonValue(d));
        if (std::trunc(d) == d) return "{\"" + QByteArray(kDoubleTag) + "\": " + number + "}";
        return number;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QList<QByteArray> items;
        // An element JSON cannot hold stays in its place as null, as it always has.
        for (const QVariant& e : v.toList()) items << text(e, depth + 1).value_or("null");
        return container(items, '[', ']', depth);
    }
    case QMetaType::QVariantMap: {
        QList<QByteArray> items;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            items << jsontext::quote(it.key()) + ": " + text(it.value(), depth + 1).value_or("null");
        return container(items, '{', '}', depth);
    }
    default:
        if (!v.isValid()) return QByteArray("null");
        if (isInteger(v)) return QByteArray::number(v.toLongLong());
        return jsontext::compact(QJsonValue::fromVariant(v));
    }
}

QByteArray document(const QMap<QString, QByteArray>& members) {
    QList<QByteArray> items;
    for (auto it = members.begin(); it != members.end(); ++it)
        items << jsontext::quote(it.key()) + ": " + *it;
    return container(items, '{', '}', 0) + '\n';
}

} // namespace defaultsformat
