#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

// Reads the shape of JSON text the user's files hold, without taking it as values: where each
// member or element of one object or array stands, and which of them a reader of values could not
// take. The text is checked whole (every bracket, string and number), without recursion, so that a
// value nested a hundred thousand deep is one item among others, not a file that cannot be read.
//
// A reader of values (QJsonDocument) refuses a whole document for one number it cannot hold, and
// for nesting past its bound, and keeps only the last of two members of the same name; here each
// of those is told of the one item that holds it, and the items around it read as usual.
namespace jsonscan {

enum class Problem {
    none,
    notUtf8,          // a string holds bytes that are not UTF-8
    controlCharacter, // a string holds a control character as it is (a NUL, a TAB), not escaped
    numberOutOfRange, // a number too large for a double (1e400)
    tooDeep,          // nesting past kMaxDepth inside the item
    duplicateName,    // a later member has the same name, or an object inside repeats a name
};

// Values of configuration are a few levels deep; QJsonDocument gives up past 1024.
constexpr int kMaxDepth = 256;

struct Item {
    QByteArray name;                 // the member's name as written, quotes included; empty for an element
    qsizetype start = 0;             // its first byte: its name, else its value
    qsizetype valueStart = 0;        // its value's first byte
    qsizetype end = 0;               // just past its value
    Problem problem = Problem::none; // the first problem anywhere in it
    bool repeated = false;           // a later member of the same object has its name
};

struct Container {
    char open = '{'; // '{' or '['
    qsizetype openAt = 0, closeAt = 0;
    std::vector<Item> items; // in the order written
};

// The length of a UTF-8 byte-order mark at the start of `text`: 3 or 0.
qsizetype bomLength(QByteArrayView text);

// The items of the one object or array that `text` holds, blanks and a byte-order mark before it
// and blanks after it allowed; none when the text is not one JSON object or array as a whole, and
// then `failedAt`, when given, is the offset of the first byte that does not fit. Names written
// twice give an item each; every one but the last has duplicateName.
std::optional<Container> scan(QByteArrayView text, qsizetype* failedAt = nullptr);

// Where `offset` is in `text`, for a person: "line 3, column 17" (both from 1, columns counted in
// characters).
QString placeOf(QByteArrayView text, qsizetype offset);


// A few words for the user.
const char* describe(Problem problem);

} // namespace jsonscan
