#pragma once

#include "engine/Terminal.h"

#include <QString>
#include <QStringList>

// Cells as text, for the selection's copy and for assistive technology.
namespace screentext {

// The cell at a buffer position (row 0 the oldest line of the history, `scrollbackCount` + r grid
// row r); an empty cell outside the buffer or past the end of its line.
Cell cellAt(const Terminal& terminal, std::int64_t bufferIndex, std::int64_t col,
            std::int64_t scrollbackCount);
// Neither a blank nor the empty character.
bool isBlankChar(char32_t ch);
// A cell's character with the marks it carries; a blank for the empty character.
QString stringOf(const Terminal& terminal, const Cell& cell);
// Joins lines with line feeds after removing trailing white space from each and empty lines at
// the end.
QString joinTrimmedLines(QStringList lines);

} // namespace screentext
