/*
 * Strips from pasted text every character keptInPaste rejects, for UTF-16 views and QStrings
 * alike, and makes text one line by turning each LF or CR into a space.
 */
#include "platform/PasteFilter.h"

#include <algorithm>
#include <iterator>

namespace pasting {

std::u16string withoutControls(std::u16string_view text) {
    std::u16string kept;
    kept.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept), keptInPaste);
    return kept;
}

QString withoutControls(const QString& text) {
    return QString::fromStdU16String(
        withoutControls(std::u16string_view(QStringView(text).utf16(), std::size_t(text.size()))));
}

QString asOneLine(const QString& text) {
    // LF and CR survive the filter, so each becomes its own space: "a\r\nb" turns into "a  b",
    // with two spaces.
    QString line = withoutControls(text);
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r') c = u' ';
    return line;
}

} // namespace pasting
