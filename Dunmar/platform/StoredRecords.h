#pragma once

#include "platform/JsonText.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Defaults;

// The one way a store keeps a list of records: what it can read becomes a value, what it cannot
// read stays the text it was written in. A save writes an unchanged record as it stood, a changed
// one with the members the store does not understand put back beside its own, and a record it
// could not read byte for byte as it was. Nothing the program did not understand is lost.

// One member of a record that the store reads, and the JSON type its value must have to be
// understood (QJsonValue::Double for any number).
struct RecordField {
    QString name;
    QJsonValue::Type type;
};

// How a store reads and writes one record.
template <typename T> struct RecordCodec {
    std::function<std::optional<T>(const QJsonValue&)> decode;
    std::function<QByteArray(const T&)> encode; // the record's JSON text
    QList<RecordField> fields;                  // the members decode reads
};

template <typename T> struct StoredRecord {
    std::optional<T> value; // none: the record could not be read
    QByteArray text;        // the record as it stood in the store; empty for one made in this run
    std::optional<T> asRead;

    static StoredRecord made(T v) { return StoredRecord{std::move(v), {}, std::nullopt}; }
    bool isReadable() const { return value.has_value(); }
};

namespace storedrecords {

// The members of a record's text that the store does not understand: names outside `fields`, and
// values of another type than their field's. None for a record that is no object.
QList<jsontext::Part> notUnderstood(QByteArrayView recordText, const QList<RecordField>& fields);
// `encoded` (an object's text) with the `kept` members added, as they were written, where it has no
// member of that name.
QByteArray withMembers(const QByteArray& encoded, const QList<jsontext::Part>& kept);

// How a stored value holds its records.
enum class Shape {
    array,       // a JSON array of records
    arrayInText, // a string holding the text of a JSON array
    object,      // a JSON object, one record per member
};

// The records (elements or members) of the value under `key`, as written: none when there is no
// value. A value of another shape is moved aside (Defaults::setAside), where it stays as it was.
QList<jsontext::Part> parts(Defaults& defaults, const QString& key, Shape shape);
// The list's text from its elements' texts.
QByteArray listText(const QList<QByteArray>& elements);

template <typename T>
QList<StoredRecord<T>> read(const QList<jsontext::Part>& elements, const RecordCodec<T>& codec) {
    QList<StoredRecord<T>> records;
    for (const jsontext::Part& element : elements) {
        std::optional<T> value = codec.decode(element.value);
        records.append(StoredRecord<T>{value, element.text, value});
    }
    return records;
}

template <typename T> QByteArray text(const StoredRecord<T>& record, const RecordCodec<T>& codec) {
    if (!record.value) return record.text;
    if (!record.text.isEmpty() && record.asRead && *record.asRead == *record.value) return record.text;
    const QByteArray encoded = codec.encode(*record.value);
    if (record.text.isEmpty()) return encoded;
    return withMembers(encoded, notUnderstood(record.text, codec.fields));
}

template <typename T> QByteArray write(const QList<StoredRecord<T>>& records, const RecordCodec<T>& codec) {
    QList<QByteArray> texts;
    for (const StoredRecord<T>& record : records) texts << text(record, codec);
    return listText(texts);
}

// The readable values in order.
template <typename T> QList<T> values(const QList<StoredRecord<T>>& records) {
    QList<T> out;
    for (const StoredRecord<T>& record : records)
        if (record.value) out.append(*record.value);
    return out;
}

} // namespace storedrecords
