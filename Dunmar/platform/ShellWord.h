#pragma once

// Text typed into a shell as one argument: a dropped file's path, a connection's user, host and key
// file. The program cannot know which shell reads the line (the pane's, a login shell chosen by the
// user, one started inside it), so the word reads back unchanged in every family: POSIX shells (sh,
// dash, bash, zsh, ksh), fish and the csh family.

#include <QString>

namespace shellword {

// `argument` as one word. Bare when it holds only letters and digits (any script) and "/_.-+:@".
// Otherwise the runs between the characters "'", "\" and "!" go in single quotes, and each of those
// three is written outside the quotes after a backslash: inside single quotes fish reads a backslash
// as an escape (so "'a\'" does not end where a POSIX shell ends it) and csh expands "!", while
// outside them every family reads "\'", "\\" and "\!" as the character itself. An empty argument
// is "''".
QString quote(const QString& argument);

} // namespace shellword
