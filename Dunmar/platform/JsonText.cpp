/*
 * Splits one JSON object or array, through jsonscan, into parts that each keep their exact text
 * and, when free of problems, their value as QJsonDocument reads it. `parse` reads any single
 * value by wrapping it in brackets, since QJsonDocument takes only an object or array at the top;
 * `compact` and `quote` go the other way by writing a one-element array and stripping its
 * brackets.
 */
#include "platform/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace jsontext {

namespace {

std::optional<QJsonDocument> document(QByteArrayView text) {
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return doc;
}

// The parts of one object or array, `named` for an object.
std::optional<std::vector<Part>> parts(QByteArrayView text, bool named) {
    const std::optional<jsonscan::Container> scanned = jsonscan::scan(text);
    // A container of the other kind (an object when elements were asked for) is refused like text
    // that is not JSON.
    if (!scanned || (scanned->open == '{') != named) return std::nullopt;
    std::vector<Part> out;
    out.reserve(scanned->items.size());
    for (const jsonscan::Item& item : scanned->items) {
        // Bytes that are no UTF-8 are no JSON text: the caller mends or refuses the whole.
        if (item.problem == jsonscan::Problem::notUtf8) return std::nullopt;
        Part part;
        if (named) {
            const std::optional<QJsonValue> key = parse(item.name);
            // The decoded string goes to key and the text as written to keyText; a name parse
            // cannot read as a string refuses the whole.
            if (!key || !key->isString()) return std::nullopt;
            part.key = key->toString();
            part.keyText = item.name;
        }
        part.text = text.sliced(item.valueStart, item.end - item.valueStart).toByteArray();
        part.problem = item.problem;
        // Only items free of problems go to the reader; one it still cannot read refuses the
        // whole.
        if (item.problem == jsonscan::Problem::none) {
            const std::optional<QJsonValue> value = parse(part.text);
            if (!value) return std::nullopt;
            part.value = *value;
        } else {
            // The item keeps only its text; the undefined value says it was not read.
            part.value = QJsonValue(QJsonValue::Undefined);
        }
        out.push_back(std::move(part));
    }
    return out;
}

} // namespace

std::optional<QJsonValue> parse(QByteArrayView text) {
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    const std::optional<QJsonDocument> doc = document(wrapped);
    // Text with two values ("1,2") reads as an array of two and is refused, as is text that is not
    // JSON.
    if (!doc || !doc->isArray() || doc->array().size() != 1) return std::nullopt;
    return doc->array().at(0);
}

std::optional<std::vector<Part>> elements(QByteArrayView text) {
    return parts(text, false);
}

std::optional<std::vector<Part>> members(QByteArrayView text) {
    return parts(text, true);
}

QByteArray quote(const QString& text) {
    return compact(QJsonValue(text));
}

QByteArray compact(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the array's brackets: a one-string array becomes that string, quotes kept.
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace jsontext
