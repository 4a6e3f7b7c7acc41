#pragma once

#include "engine/Terminal.h"

#include <QString>
#include <QStringList>

// Cells as text, for the selection's copy and for assistive technology.
namespace screentext {

// Neither a blank nor the empty character.
bool isBlankChar(char32_t ch);
// A cell's character with the marks it carries; a blank for the empty character.
QString stringOf(const Terminal& terminal, const Cell& cell);
// Joins lines with line feeds after removing trailing white space from each and empty lines at
// the end.
QString joinTrimmedLines(QStringList lines);

} // namespace screentext
