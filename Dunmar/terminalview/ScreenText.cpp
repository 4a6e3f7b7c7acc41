#include "terminalview/ScreenText.h"

namespace screentext {

bool isBlankChar(char32_t ch) {
    return ch == U' ' || ch == 0;
}

QString stringOf(const Terminal& terminal, const Cell& cell) {
    if (cell.ch == 0) return QStringLiteral(" ");
    char32_t one = 0;
    const std::u32string_view text = terminal.textOf(cell, one);
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

QString joinTrimmedLines(QStringList lines) {
    for (QString& line : lines) {
        // Trailing white space: blanks, tabs and the other Unicode spaces.
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1).isSpace()) --end;
        line.truncate(end);
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

} // namespace screentext
