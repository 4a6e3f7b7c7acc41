#pragma once

// Text that arrives from outside the terminal (the clipboard, a drop) made into shell input.

#include <QString>
#include <QStringList>

namespace pasting {

// The markers around a bracketed paste, ESC [ 200 ~ and ESC [ 201 ~.
inline constexpr char kPasteStart[] = "\x1b[200~";
inline constexpr char kPasteEnd[] = "\x1b[201~";

// Dropped paths as shell words (shellword::quote) separated by single blanks.
QString shellWordsForPaths(const QStringList& paths);

} // namespace pasting
