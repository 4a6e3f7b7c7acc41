#include "platform/DefaultsFormat.h"

#include "platform/JsonText.h"
#include "platform/Utf8Sequence.h"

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

// Where a part read from `text` stands in it, its name included.
struct Span {
    qsizetype start = 0, valueStart = 0, end = 0;
};

// The places of `parts`, read in order from `text` from `from` on. Only blanks, ':' and ',' stand
// between one part and the next, so each is the first match after the one before.
std::vector<Span> spansOf(const QByteArray& text, qsizetype from, const std::vector<jsontext::Part>& parts) {
    std::vector<Span> spans;
    for (const jsontext::Part& part : parts) {
        Span span;
        span.start = text.indexOf(part.keyText.isEmpty() ? part.text : part.keyText, from);
        span.valueStart =
            part.keyText.isEmpty() ? span.start : text.indexOf(part.text, span.start + part.keyText.size());
        span.end = span.valueStart + part.text.size();
        from = span.end;
        spans.push_back(span);
    }
    return spans;
}

bool anySet(const QBitArray& bits, qsizetype start, qsizetype end) {
    for (qsizetype at = start; at < end; ++at)
        if (bits.testBit(at)) return true;
    return false;
}

// A part's name as far as it reads, from the file's own bytes.
QString nameAt(QByteArrayView file, const Span& span, const jsontext::Part& part) {
    const QByteArray name = file.sliced(span.start, part.keyText.size()).toByteArray();
    return QString::fromUtf8(name.mid(1, name.size() - 2));
}

// The value of `member` (read from the mended text) without its elements or members that hold a
// byte that is not UTF-8, each named into `unreadable`; none when the value is no list or
// dictionary, or its name holds such a byte: then it cannot be read at all.
std::optional<jsontext::Part> withoutUnreadable(QByteArrayView file, const QByteArray& mended,
                                                const QBitArray& invalid, const jsontext::Part& member,
                                                const Span& span, QStringList* unreadable) {
    if (anySet(invalid, span.start, span.valueStart)) return std::nullopt;
    const bool array = member.text.startsWith('[');
    if (!array && !member.text.startsWith('{')) return std::nullopt;
    const std::optional<std::vector<jsontext::Part>> parts =
        array ? jsontext::elements(member.text) : jsontext::members(member.text);
    if (!parts) return std::nullopt;
    const std::vector<Span> spans = spansOf(mended, span.valueStart + 1, *parts);
    QList<QByteArray> kept;
    for (size_t i = 0; i < parts->size(); ++i) {
        const jsontext::Part& part = (*parts)[i];
        if (!anySet(invalid, spans[i].start, spans[i].end)) {
            kept << mended.mid(spans[i].start, spans[i].end - spans[i].start); // as written
        } else if (unreadable) {
            *unreadable << member.key + QLatin1Char('[') +
                               (array ? QString::number(i)
                                      : QLatin1Char('"') + nameAt(file, spans[i], part) + QLatin1Char('"')) +
                               QLatin1Char(']');
        }
    }
    const QByteArray text = (array ? "[" : "{") + kept.join(", ") + (array ? "]" : "}");
    const std::optional<QJsonValue> value = jsontext::parse(text);
    if (!value) return std::nullopt;
    return jsontext::Part{member.key, member.keyText, text, *value};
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
        const qsizetype length = utf8::sequenceLengthAt(mended, i);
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
    const std::vector<Span> spans = spansOf(mended, 0, *read);
    std::vector<jsontext::Part> kept;
    for (size_t i = 0; i < read->size(); ++i) {
        jsontext::Part& member = (*read)[i];
        if (!anySet(invalid, spans[i].start, spans[i].end)) {
            kept.push_back(std::move(member));
            continue;
        }
        // A list or dictionary keeps its records that read: one record with such a byte (a folder
        // named in another encoding) does not take the others with it.
        QStringList inside;
        if (std::optional<jsontext::Part> rest =
                withoutUnreadable(file, mended, invalid, member, spans[i], &inside)) {
            kept.push_back(std::move(*rest));
            if (unreadable) *unreadable << inside;
        } else if (unreadable) {
            *unreadable << nameAt(file, spans[i], member);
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
