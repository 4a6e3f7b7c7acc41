#include "platform/DefaultsFormat.h"

#include "platform/JsonText.h"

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

} // namespace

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
