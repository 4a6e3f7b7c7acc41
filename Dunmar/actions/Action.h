/*
 * Every command the program can be asked for is listed once, in the DUNMAR_ACTIONS table. The
 * table is expanded twice with different per-row macros: once into the Action enumerators and once
 * into actions::kAll. Both expansions therefore hold the same names in the same order, and adding
 * one row adds both an enumerator and a kAll element. The bindings table maps key chords to these
 * values, and chordtext shows the chord bound to each one. The numbered helpers convert between
 * the nine tab-switch, nine rename and three shell actions and their 0-based indices.
 */
#pragma once

#include <optional>

// Every command a key, a menu item, a footer badge or a context-menu item can ask for. A pane
// performs the ones that belong to it (the clipboard, the line editor's jumps) and reports the
// others to its host; the controller performs the rest.
#define DUNMAR_ACTIONS(X)                                                                                    \
    /* Tabs */                                                                                               \
    X(newTab)                                                                                                \
    X(newEditorTab)                                                                                          \
    X(closeTab)                                                                                              \
    X(previousTab)                                                                                           \
    X(nextTab)                                                                                               \
    X(switchToTab1)                                                                                          \
    X(switchToTab2)                                                                                          \
    X(switchToTab3)                                                                                          \
    X(switchToTab4)                                                                                          \
    X(switchToTab5)                                                                                          \
    X(switchToTab6)                                                                                          \
    X(switchToTab7)                                                                                          \
    X(switchToTab8)                                                                                          \
    X(switchToTab9)                                                                                          \
    X(renameTab1)                                                                                            \
    X(renameTab2)                                                                                            \
    X(renameTab3)                                                                                            \
    X(renameTab4)                                                                                            \
    X(renameTab5)                                                                                            \
    X(renameTab6)                                                                                            \
    X(renameTab7)                                                                                            \
    X(renameTab8)                                                                                            \
    X(renameTab9)                                                                                            \
    /* The shell of the pane */                                                                              \
    X(switchShell1)                                                                                          \
    X(switchShell2)                                                                                          \
    X(switchShell3)                                                                                          \
    /* Splits */                                                                                             \
    X(splitSideBySide)                                                                                       \
    X(splitStacked)                                                                                          \
    X(switchSplitPane)                                                                                       \
    /* Editing: the focused pane or editor */                                                                \
    X(copy)                                                                                                  \
    X(paste)                                                                                                 \
    X(cut)                                                                                                   \
    X(selectAll)                                                                                             \
    X(undo)                                                                                                  \
    X(redo)                                                                                                  \
    X(find)                                                                                                  \
    X(clearScrollback)                                                                                       \
    X(lineStart)                                                                                             \
    X(lineEnd)                                                                                               \
    X(killLine)                                                                                              \
    /* Editor tabs */                                                                                        \
    X(openFile)                                                                                              \
    X(save)                                                                                                  \
    X(saveAs)                                                                                                \
    X(togglePreview)                                                                                         \
    X(print)                                                                                                 \
    X(formatDocument)                                                                                        \
    /* Panels */                                                                                             \
    X(toggleSettings)                                                                                        \
    X(toggleCommandPalette)                                                                                  \
    X(toggleGitPanel)                                                                                        \
    X(toggleWebPicker)                                                                                       \
    X(toggleSSHManager)                                                                                      \
    /* The window */                                                                                         \
    X(toggleWindow)                                                                                          \
    X(toggleDetach)                                                                                          \
    X(resetWindowSize)                                                                                       \
    X(snapLeft)                                                                                              \
    X(snapRight)                                                                                             \
    X(toggleFullscreen)                                                                                      \
    /* The program */                                                                                        \
    X(about)                                                                                                 \
    X(quit)

// The enumerators take their values from the table's order, starting at 0: newTab is 0,
// switchToTab1 is 5 and quit, the 59th row, is 58. Moving or inserting a row renumbers every later
// action, so nothing should store these numbers outside the running program.
enum class Action {
// Each X(name) row becomes "name,". The comma left after the last row is allowed in an enumerator
// list, so no row needs special handling.
#define DUNMAR_ACTION_ENUMERATOR(name) name,
    // The per-row macro is undefined right after this expansion. Its name therefore cannot clash
    // with, or be picked up by, the kAll expansion below, which defines its own macro the same
    // way.
    DUNMAR_ACTIONS(DUNMAR_ACTION_ENUMERATOR)
#undef DUNMAR_ACTION_ENUMERATOR
};

namespace actions {

// Every action, in the table's order: loops over the actions take them from here, so that a new
// row is in every such loop.
inline constexpr Action kAll[] = {
#define DUNMAR_ACTION_ELEMENT(name) Action::name,
    DUNMAR_ACTIONS(DUNMAR_ACTION_ELEMENT)
#undef DUNMAR_ACTION_ELEMENT
};

// The numbered actions: the tab, rename or shell `index` (0-based), and back.
std::optional<int> switchToTabIndex(Action action);
// The result is optional so that any action can be passed in, not only a rename action.
// bindings::buildTable uses only the other direction, renameTab(i).
std::optional<int> renameTabIndex(Action action);
// This is the inverse of switchShell for the three shell rows, with the same 0-based indices that
// buildTable passes to switchShell.
std::optional<int> shellIndex(Action action);
// bindings::buildTable calls this for i from 0 to 8 and binds the result to Control with digit(i),
// which is Qt::Key_1 + i. So index 0 is bound to Control+1 and index 8 to Control+9.
Action switchToTab(int index); // index 0 to 8
// buildTable binds renameTab(i) to Control+Shift with the same number-row digit as switchToTab(i),
// and only in terminal panes. Control+Shift+digit is therefore taken, which is why the shell
// switch uses another modifier.
Action renameTab(int index);   // index 0 to 8
// buildTable calls this for i from 0 to 2 with Control+Alt (and Super) plus digit(i). So index 0
// is bound to Control+Alt+1 and index 2 to Control+Alt+3.
Action switchShell(int index); // index 0 to 2

// The action's name as written in code ("newTab"), for test output and diagnostics.
const char* name(Action action);

} // namespace actions
