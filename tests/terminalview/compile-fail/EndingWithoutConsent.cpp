// Code that ends or replaces what a pane runs without the ending door's consent must not compile,
// whether through the pane's own calls or by signalling its shell's process directly.
// Each case below is built on its own by a test that expects the compiler to refuse it; the
// control case, which holds a consent, must build, so that a refusal means the consent was missing
// and not that this file is broken.
#include "terminalview/TerminalView.h"

#include <csignal>
#include <unistd.h>

#if defined(DUNMAR_CASE_CONTROL)
void endsWithConsent(TerminalView& view, const EndingConsent& consent) {
    view.process().killForegroundProcess(consent);
    view.process().resetTermiosModes(consent);
    view.process().switchShell(QStringLiteral("/bin/sh"), consent);
    view.process().switchToShell(0, consent);
    view.process().hangUp(consent);
    // Reading what runs and typing into it need no consent.
    view.process().write(QStringLiteral("ls\r"));
    (void)view.process().shellRun();
    (void)view.process().workingDirectory();
    (void)view.process().shellOwnsTerminal();
    (void)view.process().foregroundProgram()->name;
}
#else
void endsUnasked(TerminalView& view) {
#if defined(DUNMAR_CASE_KILL)
    view.process().killForegroundProcess();
#elif defined(DUNMAR_CASE_RESET)
    view.process().resetTermiosModes();
#elif defined(DUNMAR_CASE_SWITCH)
    view.process().switchShell(QStringLiteral("/bin/sh"));
#elif defined(DUNMAR_CASE_SWITCH_TO)
    view.process().switchToShell(0);
#elif defined(DUNMAR_CASE_MADE_CONSENT)
    const EndingConsent consent;
    view.process().killForegroundProcess(consent);
#elif defined(DUNMAR_CASE_SESSION)
    view.session().killForegroundProcess();
#elif defined(DUNMAR_CASE_HANG_UP)
    view.process().hangUp();
#elif defined(DUNMAR_CASE_KILL_PID)
    ::kill(view.process().childPid(), SIGKILL);
#elif defined(DUNMAR_CASE_MASTER_FD)
    ::close(view.process().masterFd());
#elif defined(DUNMAR_CASE_FOREGROUND_GROUP)
    ::killpg(view.process().foregroundProgram()->group, SIGKILL);
#endif
}
#endif
