#pragma once

#include "localisation/LocText.h"

#include <QString>
#include <QStringList>
#include <optional>

// The words of the one question asked before anything the user runs or typed is ended: which
// actions ask, and what they say. No widgets here; the door shows it.
namespace ending {

// What the action does to what it ends.
enum class Kind {
    closeTab,      // a tab goes, with its panes or its editor
    closePane,     // one pane of a split goes, the other stays
    switchShell,   // a pane's shell is replaced by another
    endProgram,    // the program in a pane's foreground is killed; the shell stays
    quit,          // the program ends
    installUpdate, // the program ends so that the new version can start
};

// What an action would end: the program in the foreground of each pane it ends (one name per pane
// that runs one, in pane order) and the names of the editor tabs whose unsaved text it throws away.
struct Stake {
    QStringList programs;
    QStringList unsavedFiles;
    bool isEmpty() const { return programs.isEmpty() && unsavedFiles.isEmpty(); }
};

struct Question {
    LocText title;
    LocText message;
    // The answer that ends what is at stake; the other one is Cancel.
    LocText proceed;
    // Return keeps everything: whenever anything runs or is unsaved.
    bool cancelIsDefault = true;
};

// Whether the action asks first, and in which words. Nothing at stake: no question, except for
// quitting, which always asks ("Sure?", Quit the default). Anything at stake: the question names
// every program and every unsaved file, and Cancel is the default.
std::optional<Question> questionFor(Kind kind, const Stake& stake);

// Names as a question lists them: in order, each once, a repeated one with its count ("vim ×2"),
// a very long one shortened in the middle, so that the list stays complete and readable.
QString listed(const QStringList& names);

} // namespace ending
