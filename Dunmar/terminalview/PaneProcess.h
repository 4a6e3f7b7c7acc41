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
// another pane). Owned by its TerminalView; main thread only.
class PaneProcess {
public:
    PaneProcess(const PaneProcess&) = delete;
    PaneProcess& operator=(const PaneProcess&) = delete;

    // ---- What runs ---------------------------------------------------------------------------------
    bool isRunning() const { return session_.isRunning(); }
    int masterFd() const { return session_.masterFd(); }
    pid_t childPid() const { return session_.childPid(); }
    QString currentShell() const { return session_.currentShell(); }
    // Names the shell's history file.
    QString tabId() const { return session_.tabId(); }
    // The shell printed its first output since it started.
    bool shellReady() const { return session_.shellReady(); }
    bool hasUserInput() const { return session_.hasUserInput(); }
    const PtyCounters& counters() const { return session_.counters(); }
    // The program in the foreground of the pane's terminal, as ending the pane would end it; none
    // while the shell itself has the terminal or nothing runs.
    std::optional<ForegroundProgram> foregroundProgram() const;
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

private:
    friend class TerminalView;
    PaneProcess(TerminalView& pane, const QString& historyId, PtySessionSettings settings);

    // Whether `consent` covers what runs in this pane now.
    bool agreed(const EndingConsent& consent) const;

    TerminalView& pane_;
    PtySession session_;
};
