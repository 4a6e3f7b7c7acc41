#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace jsontext {
struct Part;
}

// How the defaults store's values look in its file. Values keep their type: JSON has one number
// type, so a double with an integral value (a font size of 14.0) is written as {"$double": 14}
// and read back as a double. A jsontext::RawJson anywhere in a value is written as it stands.
namespace defaultsformat {

// Whether a value is a number of any width, integral or floating point; whether it is integral.
bool isNumber(const QVariant& value);
bool isInteger(const QVariant& value);

// The value of a JSON value; invalid for null.
QVariant fromJson(const QJsonValue& json);

// The value's JSON text, indented as a member `depth` levels deep; none for what JSON cannot
// hold (an infinite or NaN number).
std::optional<QByteArray> text(const QVariant& value, int depth = 0);

// The members of the file's one object, in the order written. A member whose name or value holds
// bytes that are not UTF-8 cannot be read (JSON text is UTF-8): it is left out and its name, as far
// as it reads, goes into `unreadable`; the members around it read as usual. None when the text is
// no JSON object even so.
std::optional<std::vector<jsontext::Part>> members(QByteArrayView file, QStringList* unreadable);

// The whole file: one object of the members' texts, in the order of their names.
QByteArray document(const QMap<QString, QByteArray>& members);

} // namespace defaultsformat
