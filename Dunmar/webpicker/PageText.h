#pragma once

#include <QString>
#include <QStringView>

// Text taken from a page is bounded: a page decides how long its strings are. The page scripts cut
// what they send at these limits themselves; this side cuts again in case a page changed the
// script's built-in functions, and names what was left out.
namespace pagetext {

// A console answer; a picked element's markup.
inline constexpr qsizetype kMaxConsoleChars = 65536;
inline constexpr qsizetype kMaxMarkupChars = 65536;
// A picked element's selector and path, and its computed-style summary.
inline constexpr qsizetype kMaxPathChars = 4096;
inline constexpr qsizetype kMaxStyleChars = 1024;

struct Cut {
    QString text;
    qint64 more = 0; // UTF-16 units left out
};

// The first `limit` UTF-16 units of `text`, never half a surrogate pair, and how many were left.
Cut head(QStringView text, qsizetype limit);

// "… N more characters", in the interface's language.
QString moreCharacters(qint64 count);

} // namespace pagetext
