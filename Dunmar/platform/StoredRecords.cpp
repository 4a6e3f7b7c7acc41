/*
 * Holds the helpers the StoredRecord templates call: parts splits a stored value into record texts
 * by shape, and read decodes them. On save, text re-encodes a changed record, then notUnderstood
 * and withMembers put back the members the codec does not read, and listText joins the record
 * texts.
 */
#include "platform/StoredRecords.h"

#include "platform/Defaults.h"

#include <QSet>
#include <algorithm>

namespace storedrecords {

namespace {

bool hasType(const QJsonValue& value, QJsonValue::Type type) {
    return value.type() == type;
}

} // namespace

QList<jsontext::Part> notUnderstood(QByteArrayView recordText, const QList<RecordField>& fields) {
    QList<jsontext::Part> kept;
    const std::optional<std::vector<jsontext::Part>> members = jsontext::members(recordText);
    if (!members) return kept;
    for (const jsontext::Part& member : *members) {
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](const RecordField& f) { return f.name == member.key; });
        // A member is kept when no field has its name or its value's type differs from that
        // field's, e.g. "id":"7" against a Double field.
        if (field == fields.end() || !hasType(member.value, field->type)) kept.append(member);
    }
    return kept;
}

QByteArray withMembers(const QByteArray& encoded, const QList<jsontext::Part>& kept) {
    if (kept.isEmpty()) return encoded;
    const std::optional<std::vector<jsontext::Part>> own = jsontext::members(encoded);
    // Text that is not an object comes back unchanged, and the kept members are dropped.
    if (!own) return encoded;
    QSet<QString> written;
    for (const jsontext::Part& member : *own) written.insert(member.key);
    QByteArray out = encoded.trimmed();
    out.chop(1); // the closing brace
    // No comma goes after the opening brace: "{}" with kept "a":1 becomes {"a":1}.
    bool first = own->empty();
    for (const jsontext::Part& member : kept) {
        // A member the encoder wrote wins over a kept one of the same name, and a repeated kept
        // name is added once.
        if (written.contains(member.key)) continue;
        written.insert(member.key);
        if (!first) out += ',';
        first = false;
        out += member.keyText + ':' + member.text;
    }
    return out + '}';
}

QList<jsontext::Part> parts(Defaults& defaults, const QString& key, Shape shape) {
    const std::optional<QByteArray> stored = defaults.jsonText(key);
    if (!stored) return {};
    std::optional<QByteArray> text = stored;
    if (shape == Shape::arrayInText) {
        const std::optional<QJsonValue> value = jsontext::parse(*stored);
        // The string's content is the array's text; any other value leaves nothing to read.
        text = value && value->isString() ? std::optional(value->toString().toUtf8()) : std::nullopt;
    }
    std::optional<std::vector<jsontext::Part>> read;
    if (text) read = shape == Shape::object ? jsontext::members(*text) : jsontext::elements(*text);
    if (!read) {
        // A value that does not read in the asked shape is moved aside, and no records come back.
        defaults.setAside(key);
        return {};
    }
    return QList<jsontext::Part>(read->begin(), read->end());
}

QByteArray listText(const QList<QByteArray>& elements) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i) out += ',';
        out += elements[i];
    }
    return out + ']';
}

} // namespace storedrecords
