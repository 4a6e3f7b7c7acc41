#pragma once

#include <QString>

// Where a session's text goes, fixed when the session starts, and found again by identity, never
// by a place in the tab strip: the focused pane of a terminal tab (its `tabId` and the shell that
// ran in it then: a pane whose shell ended is gone, even when a new shell starts in it), the
// document of an editor tab, or nowhere. A target that is gone when the text comes gets nothing;
// the text is shown to the user instead (see `DictationManager::onUndelivered`).
struct DictationTarget {
    enum class Kind { none, terminal, editor };
    Kind kind = Kind::none;
    // The pane's `tabId`, or the editor's document.
    QString id;
    // Terminal only: the run of the pane's shell when the session began (PaneProcess::shellRun).
    qint64 shell = 0;

    static DictationTarget none() { return {}; }
    static DictationTarget terminal(const QString& tabId, qint64 shell) {
        return {Kind::terminal, tabId, shell};
    }
    static DictationTarget editor(const QString& document) { return {Kind::editor, document, 0}; }
    bool operator==(const DictationTarget&) const = default;
};
