#pragma once

#include <QString>

// Where a session's text goes, fixed when the session starts, and found again by identity, never
// by a place in the tab strip: the focused pane of a terminal tab (its `tabId`, the shell that ran
// in it then, and the program that had its terminal then: a pane whose shell ended is gone, even
// when a new shell starts in it, and vim that ended or a pager started in front of it is another
// program), the document of an editor tab (another file opened into the tab, a reload or a new
// document is another document), or nowhere. A target that is gone when the text comes gets
// nothing; the text is shown to the user instead (see `DictationManager::onUndelivered`).
struct DictationTarget {
    enum class Kind { none, terminal, editor };
    Kind kind = Kind::none;
    // The pane's `tabId`, or the editor's document.
    QString id;
    // Terminal only: the run of the pane's shell when the session began (PaneProcess::shellRun).
    qint64 shell = 0;
    // Terminal only: who had the pane's terminal when the session began, as the pane names it: the
    // shell at its prompt, or the program it ran in front. Empty when that could not be told, and
    // then nothing later matches it.
    QString program;

    static DictationTarget none() { return {}; }
    static DictationTarget terminal(const QString& tabId, qint64 shell, const QString& program) {
        return {Kind::terminal, tabId, shell, program};
    }
    static DictationTarget editor(const QString& document) { return {Kind::editor, document, 0, {}}; }
    bool operator==(const DictationTarget&) const = default;
};

// What of a target went before its text could be typed (or why it took none); the user is told.
enum class TargetGone {
    // The tab that held it was closed.
    tab,
    // Its pane was closed while its tab stays open (the split closed, or its shell ended and took
    // the pane with it).
    pane,
    // The shell of its pane ended or was replaced by another.
    shell,
    // Another program has the pane's terminal now: the one the words were meant for ended or went
    // to the background, or another one started in front of it.
    program,
    // Another document is in its editor tab now: another file opened there, the file reloaded, or a
    // new document.
    document,
    // Not gone, but it takes no text now: its document is still being read from its file.
    loading,
};
