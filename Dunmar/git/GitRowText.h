#pragma once

#include "git/GitStatus.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

// A line of text in pieces, each with its own font and ink.
struct StyledRun {
    QString text;
    QFont font;
    theme::Ink color;
};
using StyledText = std::vector<StyledRun>;

// A path relative to the top level as `git status` shows it: in double quotes with C escapes
// (\n, \t, \", \\, octal for other controls) when it holds a character that needs one, as is
// otherwise. C1 controls and the characters that reorder text (bidi overrides and isolates) are
// escaped too, as the octal of their UTF-8 bytes, so a name can neither hide nor reverse itself.
QString displayPath(const QString& path);
// The same for a path as git gave it: a byte that is not part of a UTF-8 character is shown in
// octal, as git shows it, and never replaced by another character.
QString displayPath(const QByteArray& path);

// What a row says of a file whose work-tree state is unknown ("too large to compare", ...).
QString unknownText(GitUnknown why);

// A row's name: the path, or for a rename or copy "old → new".
QString entryName(const GitFileEntry& entry);

// Paths for a one-line message: each shown as `displayPath`, joined with ", ", at most `max` of
// them and then "…".
QString namesForMessage(const QList<QByteArray>& paths, int max = 5);

// The text of a changed file's row: its tag in small bold capitals in the tag's colour, two blanks,
// and the file's path relative to the repository (`entryName`) in the name's colour; for a file
// whose state is unknown, then why, in grey.
StyledText fileRowText(const GitFileEntry& entry);

// The plain characters of a styled text.
QString plainText(const StyledText& text);
