/*
 * Turns dropped paths into one shell line: each quoted by shellword::quote, joined by single
 * blanks; no paths give empty text.
 */
#include "terminalview/PasteEncoding.h"

#include "platform/ShellWord.h"

namespace pasting {

QString shellWordsForPaths(const QStringList& paths) {
    QStringList words;
    words.reserve(paths.size());
    for (const QString& path : paths) words.append(shellword::quote(path));
    return words.join(QLatin1Char(' '));
}

} // namespace pasting
