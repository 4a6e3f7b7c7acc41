#pragma once

#include "terminalview/ForegroundProgram.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class TerminalView;

// What an action would end: the panes whose shells go (with whatever runs in them) and the editor
// tabs whose unsaved text goes. Only editors that hold unsaved text are listed.
struct EndingScope {
    struct Editor {
        QString name = {};
        // Saves the editor's text, then says whether it was written; empty where the question
        // cannot offer Save (more than one editor, or editors together with programs).
        std::function<void(std::function<void(bool saved)> done)> save = {};
    };
    QList<QPointer<TerminalView>> panes = {};
    QList<Editor> unsavedEditors = {};

    // One pane and what runs in it.
    static EndingScope ofPane(TerminalView* pane);
};

// The user's agreement to end what ran when they answered (or that nothing did). Only the ending
// door makes one, so that whatever ends a pane, a tab, a pane's program or the program has been
// through it: every call that ends or replaces what a pane runs takes one, and code that has none
// does not compile. It is declared here, beside the panes, so that the pane's own process can
// demand it; the door that makes it lives with the controller.
class EndingConsent {
public:
    // Whether everything that runs in `scope` now was running, and so agreed to, when this consent
    // was given: no program started since, no unsaved text added.
    bool covers(const EndingScope& scope) const;

private:
    friend class EndingDoor;
    EndingConsent() = default;

    std::vector<std::pair<QPointer<TerminalView>, ForegroundProgram>> programs_;
    QStringList unsavedFiles_;
};
