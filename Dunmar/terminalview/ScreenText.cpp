/*
 * Turns terminal cells into plain text: cellAt finds a cell by one index that runs through the
 * history and then the grid, stringOf renders its character, and joinTrimmedLines puts the rows
 * together.
 */
#include "terminalview/ScreenText.h"

namespace screentext {

Cell cellAt(const Terminal& terminal, std::int64_t bufferIndex, std::int64_t col,
            std::int64_t scrollbackCount) {
    if (bufferIndex < 0 || col < 0) return Cell{};
    const Scrollback& scrollback = terminal.scrollback();
    // Indexes below scrollbackCount are history lines. With scrollbackCount 100, index 103 reads
    // grid row 3, and a count larger than the history gives empty cells for the lines it lacks.
    if (bufferIndex < scrollbackCount) {
        if (bufferIndex >= std::int64_t(scrollback.size())) return Cell{};
        const auto line = scrollback.line(std::size_t(bufferIndex));
        return col < std::int64_t(line.size()) ? line[std::size_t(col)] : Cell{};
    }
    const auto row = terminal.gridRow(bufferIndex - scrollbackCount);
    return col < std::int64_t(row.size()) ? row[std::size_t(col)] : Cell{};
}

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
