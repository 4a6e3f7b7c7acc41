#include "platform/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace jsontext {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipBlanks(QByteArrayView t, qsizetype i) {
    while (i < t.size() && isBlank(t[i])) ++i;
    return i;
}

// From the opening quote to just past the closing one.
qsizetype endOfString(QByteArrayView t, qsizetype i) {
    for (++i; i < t.size() && t[i] != '"'; ++i)
        if (t[i] == '\\') ++i;
    return std::min(i + 1, t.size());
}

// Just past the value that starts at `i`. The text has been checked to be JSON, so brackets match;
// nesting is counted, not recursed into, whatever its depth.
qsizetype endOfValue(QByteArrayView t, qsizetype i) {
    if (i >= t.size()) return i;
    if (t[i] == '"') return endOfString(t, i);
    if (t[i] == '[' || t[i] == '{') {
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                i = endOfString(t, i);
                continue;
            }
            if (c == '[' || c == '{') ++depth;
            if (c == ']' || c == '}') --depth;
            ++i;
            if (depth == 0) return i;
        }
        return i;
    }
    while (i < t.size() && !isBlank(t[i]) && t[i] != ',' && t[i] != ']' && t[i] != '}') ++i;
    return i;
}

std::optional<QJsonDocument> document(QByteArrayView text) {
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return doc;
}

// The parts between `open` and its closing bracket; for an object each part starts with its name.
std::vector<std::pair<QByteArrayView, QByteArrayView>> split(QByteArrayView t, char open, bool named) {
    std::vector<std::pair<QByteArrayView, QByteArrayView>> parts;
    qsizetype i = skipBlanks(t, 0);
    if (i >= t.size() || t[i] != open) return parts;
    i = skipBlanks(t, i + 1);
    while (i < t.size() && t[i] != ']' && t[i] != '}') {
        QByteArrayView name;
        if (named) {
            const qsizetype nameEnd = endOfString(t, i);
            name = t.sliced(i, nameEnd - i);
            i = skipBlanks(t, nameEnd);
            if (i < t.size() && t[i] == ':') ++i;
            i = skipBlanks(t, i);
        }
        const qsizetype end = endOfValue(t, i);
        parts.emplace_back(name, t.sliced(i, end - i));
        i = skipBlanks(t, end);
        if (i < t.size() && t[i] == ',') i = skipBlanks(t, i + 1);
    }
    return parts;
}

} // namespace

std::optional<QJsonValue> parse(QByteArrayView text) {
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    const std::optional<QJsonDocument> doc = document(wrapped);
    if (!doc || !doc->isArray() || doc->array().size() != 1) return std::nullopt;
    return doc->array().at(0);
}

std::optional<std::vector<Part>> elements(QByteArrayView text) {
    const std::optional<QJsonDocument> doc = document(text);
    if (!doc || !doc->isArray()) return std::nullopt;
    const QJsonArray array = doc->array();
    const auto spans = split(text, '[', false);
    if (qsizetype(spans.size()) != array.size()) return std::nullopt;
    std::vector<Part> parts;
    parts.reserve(spans.size());
    for (size_t i = 0; i < spans.size(); ++i)
        parts.push_back({QString(), QByteArray(), spans[i].second.toByteArray(), array.at(qsizetype(i))});
    return parts;
}

std::optional<std::vector<Part>> members(QByteArrayView text) {
    const std::optional<QJsonDocument> doc = document(text);
    if (!doc || !doc->isObject()) return std::nullopt;
    std::vector<Part> parts;
    for (const auto& [name, value] : split(text, '{', true)) {
        const std::optional<QJsonValue> key = parse(name);
        const std::optional<QJsonValue> read = parse(value);
        if (!key || !key->isString() || !read) return std::nullopt;
        parts.push_back({key->toString(), name.toByteArray(), value.toByteArray(), *read});
    }
    if (qsizetype(parts.size()) < doc->object().size()) return std::nullopt;
    return parts;
}

QByteArray quote(const QString& text) {
    return compact(QJsonValue(text));
}

QByteArray compact(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace jsontext
