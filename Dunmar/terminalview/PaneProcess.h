#pragma once

#include "terminalview/EndingConsent.h"
#include "terminalview/ForegroundProgram.h"
#include "terminalview/ProgramInFront.h"
#include "terminalview/PtySession.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

class PaneProcess;
class TerminalView;

// An action that ends or changes what runs in a pane, run with the door's consent (Kill Process,
// Reset TTY); it receives the consent because the process demands it.
using ProgramEnding = std::function<void(PaneProcess&, const EndingConsent&)>;

// The program behind one terminal pane: its login shell on a pseudo-terminal and whatever runs in
// that shell's foreground. Anyone may read what runs there and type into it; ending or replacing
// it takes the user's consent, which only the ending door gives, so that no path can end vim with
// unsaved text unasked. Each ending call checks that the consent still covers what runs in this
// pane now, and does nothing when it does not (a program started since, or a consent given for
// another pane). The shell's process number and its terminal's descriptor stay in here, so that no
// signal reaches the pane's program but through these members. Owned by its TerminalView; main
// thread only.
class PaneProcess {
public:
    PaneProcess(const PaneProcess&) = delete;
    PaneProcess& operator=(const PaneProcess&) = delete;

    // ---- What runs ---------------------------------------------------------------------------------
    // A shell was started and its output has not ended.
    bool isRunning() const { return session_.isRunning(); }
    // The shell's process is still there (it may be gone before its output has ended).
    bool isShellAlive() const;
    // Which shell runs: a number of its own for every shell the program starts, the same for as long
    // as it runs; 0 while none does. What was started for a shell finds that same shell again by it.
    quint64 shellRun() const { return session_.shellRun(); }
    QString currentShell() const { return session_.currentShell(); }
    // The folder the shell is in now; this program's own when that cannot be read (no shell). A
    // shell that is to start later answers the folder it will start in.
    QString workingDirectory() const;
    // The pane was made with its shell to start later, and it has not started yet.
    bool isStartPending() const { return session_.isStartPending(); }
    // Starts that shell now; nothing when there is none waiting.
    void startPending() { session_.startPending(); }
    // Names the shell's history file.
    QString tabId() const { return session_.tabId(); }
    // The shell printed its first output since it started.
    bool shellReady() const { return session_.shellReady(); }
    bool hasUserInput() const { return session_.hasUserInput(); }
    const PtyCounters& counters() const { return session_.counters(); }
    // The program in the foreground of the pane's terminal, as ending the pane would end it; none
    // while the shell itself has the terminal or nothing runs.
    std::optional<ForegroundProgram> foregroundProgram() const;
    // Whether the shell itself is in the foreground of the pane's terminal, waiting at its prompt.
    // False while it runs a job in the foreground (an editor, ssh, sudo asking for a password, a
    // pager), and when the terminal or the shell is gone, so that text meant for the shell's command
    // line never reaches another program.
    bool shellOwnsTerminal() const;
    // Who has the pane's terminal now: the shell at its prompt, or the program it runs in front
    // (vim, less). None when that cannot be told (no shell runs), which is never the one text was
    // meant for.
    std::optional<ProgramInFront> programInFront() const;

    // ---- Typing into it ----------------------------------------------------------------------------
    // Bytes for the program, whole and in order; nothing without a running shell.
    void write(QByteArrayView bytes);
    // As UTF-8; a text that is not valid Unicode (a lone surrogate) is not sent at all.
    void write(const QString& text);

    // ---- Ending or replacing it (the door's consent) ---------------------------------------------
    // Replaces the shell by a new one in the home directory; the screen and the history are
    // cleared, the history file stays the same. False when the consent does not cover the pane.
    bool switchShell(const QString& shellPath, const EndingConsent& consent);
    // The first, second or third of availableShells(); false when there are fewer.
    bool switchToShell(int index, const EndingConsent& consent);
    // SIGKILL to the foreground job, unless the shell itself is in the foreground.
    bool killForegroundProcess(const EndingConsent& consent);
    // Kills the foreground job, restores the terminal's start attributes and sends Control-L.
    bool resetTermiosModes(const EndingConsent& consent);
    // SIGHUP to the shell, as a terminal that closes sends it: the shell ends, and its jobs with it.
    // For a pane that goes.
    bool hangUp(const EndingConsent& consent);

private:
    friend class TerminalView;
    // The tests' own look at the shell's process and terminal (tests/support); the program itself
    // has none: what it needs of them is one of the questions above.
    friend class PaneProcessTestAccess;
    PaneProcess(TerminalView& pane, const QString& historyId, PtySessionSettings settings);

    // Whether `consent` covers what runs in this pane now.
    bool agreed(const EndingConsent& consent) const;

    TerminalView& pane_;
    PtySession session_;
};
