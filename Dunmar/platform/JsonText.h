#pragma once

#include "platform/JsonScan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <optional>
#include <vector>

// JSON as the user's files hold it. What a store cannot read is kept as the text it was written in
// and written back byte for byte; these are the pieces every store shares for that.
namespace jsontext {

// A JSON value's text exactly as it stood in a file. Held in a QVariant wherever a stored value
// goes, the defaults store writes it back unchanged.
struct RawJson {
    QByteArray text;
    bool operator==(const RawJson&) const = default;
};

// One element of an array, or one member of an object, as written.
struct Part {
    QString key;        // the member's name; empty for an element
    QByteArray keyText; // the name as written, quotes included
    QByteArray text;    // the value's text from its first byte to its last
    QJsonValue value;   // the same value, read; undefined when it cannot be (`problem`)
    jsonscan::Problem problem = jsonscan::Problem::none;
};

// The elements of `text` in order when it is one JSON array (blanks around it allowed); none when
// it is anything else, no JSON at all, or holds bytes that are not UTF-8. An element a reader of
// values cannot take (a number out of range, nesting past the bound, a name written twice inside
// it) is a part of its own with its problem and an undefined value; the others read as usual.
std::optional<std::vector<Part>> elements(QByteArrayView text);
// The members of `text` in the order written when it is one JSON object; none otherwise, as for
// elements. A name written twice gives two parts: every one but the last has duplicateName.
std::optional<std::vector<Part>> members(QByteArrayView text);

// `text` as a JSON string, quotes included.
QByteArray quote(const QString& text);
// The value's JSON text on one line.
QByteArray compact(const QJsonValue& value);
// The value of one JSON text of any kind (a number, a string, an array...); none when it is not.
std::optional<QJsonValue> parse(QByteArrayView text);

} // namespace jsontext

Q_DECLARE_METATYPE(jsontext::RawJson)
