#pragma once

#include "app/ending/EndingDoor.h"
#include "terminalview/PaneProcess.h"

#include <QObject>

class EditorTabFiles;
class TabBars;
class TabList;
class TerminalView;

// What the owner of the tabs does once the user agreed to an ending: the removal itself.
class TabEndingsHost {
public:
    // Closes a tab the user agreed to end. The last tab stays.
    virtual void endTab(int index, const EndingConsent& consent) = 0;
    // Ends a pane of a split tab the user agreed to end; its shell is hung up.
    virtual void endPane(TerminalView* pane, const EndingConsent& consent) = 0;
    // A terminal tab with the default shell, for a close that would leave no tab.
    virtual void addTab() = 0;
    // The close command with one unsplit tab left hides the window instead.
    virtual void hideWindowForClose() = 0;

protected:
    ~TabEndingsHost() = default;
};

// Every way of ending what runs in the tabs, each through the one door: closing a tab or a pane,
// the close command, a close the tab's own program decided on, switching a pane's shell, ending
// the program in a pane's foreground, and a new shell for the last tab's ended one. Each asks the
// door first and goes ahead only with its consent; the removal itself is the host's. Owned by the
// tabs' owner, beside the door.
class TabEndings : public QObject {
public:
    TabEndings(TabEndingsHost& host, const TabList& tabs, TabBars& bars, QObject* parent = nullptr);

    // The one door for ending what the user runs or typed; its questions cover the content view.
    EndingDoor& door() { return door_; }
    // The editor tabs' files: the close question's Save goes to them.
    void setEditorFiles(EditorTabFiles& files) { editorFiles_ = &files; }

    // ---- What an action would end ----------------------------------------------------------------
    // The panes of tab `index`, or its editor when that holds unsaved text.
    EndingScope scopeOfTab(int index) const;
    // Every pane and every editor with unsaved text: what quitting ends.
    EndingScope everything() const;

    // ---- Tabs and panes ------------------------------------------------------------------------
    // Closes a tab through the door: it asks first while a program runs in one of its panes or its
    // editor holds unsaved text. The last tab stays.
    void closeTab(int index);
    // The close command (the close key, the footer's close, the menus, the window's close): in a
    // split tab the pane with the keyboard, else the active tab, or with only one tab left, the
    // window hides.
    void closeCurrentTab();
    // A close the tab's own program decided on (vim's :q!, :wq): the tab closes and its unsaved
    // text goes with no question; as the last one left, a new terminal tab takes its place.
    void closeTabUnasked(int index);
    // Closes one pane of a split tab through the door (asking while its program runs); the other
    // pane stays as the tab's only one.
    void closePane(TerminalView* pane);
    // Another text (the file `incoming`) is to take the place of editor tab `index`'s text: asks
    // through the door while that text is unsaved (Save, Discard, Cancel the default), and runs
    // `proceed` once it was saved or let go, `cancelled` otherwise.
    void askToReplace(int index, const QString& incoming, std::function<void()> proceed,
                      std::function<void()> cancelled);

    // ---- Shells and programs -------------------------------------------------------------------
    // Restarts `pane` with the first, second or third shell. Every way of switching (the pane's
    // own keys, the footer, the menus) comes here: it asks first while a program runs in the pane.
    void switchShellOf(TerminalView* pane, int shellIndex);
    // The footer's shell buttons: restarts the active pane with the first, second or third shell.
    void switchShellOfActivePane(int shellIndex);
    // The menus' shell commands restart the active tab's primary pane, even while the second one
    // has the keyboard.
    void switchShellOfPrimaryPane(int shellIndex);
    // Runs `action`, which ends the program in the foreground of `pane` (killing it, resetting the
    // terminal), once the user agreed; at once when none runs. The shell stays.
    void endProgramOf(TerminalView* pane, ProgramEnding action);
    // The last tab's shell ended and the user stayed: a new shell starts in the same pane.
    void restartEndedShell(TerminalView* pane);

private:
    // The tab whose page is `page` now, ended with `consent`; the tabs may have moved since.
    void endTabOfPage(const QWidget* page, const EndingConsent& consent);

    TabEndingsHost& host_;
    const TabList& tabs_;
    TabBars& bars_;
    EditorTabFiles* editorFiles_ = nullptr;
    EndingDoor door_;
};
