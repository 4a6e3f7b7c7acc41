#pragma once

#include <QString>
#include <QtGlobal>

// Qt's own messages on their way to standard error. Qt writes a note each time it tries a font for
// a script whose shaping tables the font lacks, once per installed font and again for every new
// text: a tab that prints every script (a binary file, random bytes) would bury the log under
// thousands of them. Such a note is passed on once per script; every other message passes as it is.
namespace qtmessages {

// Puts the filter in front of the message handler in place; returns that handler. Called before
// anything draws text.
QtMessageHandler installFilter();

// Whether the filter passes a message on; a font note counts as seen for its script.
bool passes(const QString& message);

} // namespace qtmessages
