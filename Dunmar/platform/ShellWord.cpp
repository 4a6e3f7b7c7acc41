/*
 * Quotes one argument so that every supported shell family reads it back as a single unchanged
 * word, and leaves it bare when each of its code points is allowed bare.
 */
#include "platform/ShellWord.h"

#include <QList>

namespace shellword {

namespace {

bool isBare(char32_t c) {
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
               QStringView(u"/_.-+:@").contains(QChar(char16_t(c)));
    return QChar::isLetter(c) || QChar::isDigit(c);
}

bool isQuotedApart(QChar c) {
    return c == u'\'' || c == u'\\' || c == u'!';
}

} // namespace

QString quote(const QString& argument) {
    if (argument.isEmpty()) return QStringLiteral("''");
    bool bare = true;
    // By code point, so that a letter outside the basic plane counts as a letter.
    for (const char32_t c : argument.toUcs4()) bare = bare && isBare(c);
    if (bare) return argument;
    QString word;
    word.reserve(argument.size() + 8);
    bool inQuotes = false;
    // Example: it's becomes 'it'\''s'. The quote ends the open run, goes out as \', and the s
    // opens a new quoted run that closes at the end.
    for (const QChar c : argument) {
        if (isQuotedApart(c)) {
            if (inQuotes) word += u'\'';
            inQuotes = false;
            word += u'\\';
            word += c;
            continue;
        }
        if (!inQuotes) word += u'\'';
        inQuotes = true;
        word += c;
    }
    if (inQuotes) word += u'\'';
    return word;
}

} // namespace shellword
