/*
 * Answers questions about the shell in one pane and writes to it, all through its PtySession. It
 * reads the foreground group of the pseudo-terminal's master, whether the shell process exists,
 * and its folder. Each call that ends or replaces what runs first checks the EndingConsent against
 * this pane. When the consent does not cover the pane, the call returns false without acting.
 * Writes go to the session first and are then reported to the pane.
 */
#include "terminalview/PaneProcess.h"

#include "platform/ProcessCwd.h"
#include "terminalview/ShellList.h"
#include "terminalview/TerminalView.h"

#include <QStringEncoder>
#include <csignal>
#include <unistd.h>

PaneProcess::PaneProcess(TerminalView& pane, const QString& historyId, PtySessionSettings settings)
    : pane_(pane), session_(historyId, std::move(settings)) {}

std::optional<ForegroundProgram> PaneProcess::foregroundProgram() const {
    return ::foregroundProgram(session_.masterFd(), session_.childPid(), session_.currentShell());
}

bool PaneProcess::shellOwnsTerminal() const {
    const pid_t shell = session_.childPid();
    // With no terminal descriptor or no shell process, the shell cannot own the terminal.
    if (session_.masterFd() < 0 || shell < 1) return false;
    // Linux answers the slave side's foreground group when asked on the master.
    const pid_t foreground = ::tcgetpgrp(session_.masterFd());
    // Either lookup returns -1 on failure; requiring both to be positive turns any failure into
    // false.
    const pid_t shellGroup = ::getpgid(shell);
    return foreground > 0 && shellGroup > 0 && foreground == shellGroup;
}

bool PaneProcess::isShellAlive() const {
    // Signal 0 sends nothing; it only tests that the process exists and can be signalled.
    return session_.childPid() >= 1 && ::kill(session_.childPid(), 0) == 0;
}

QString PaneProcess::workingDirectory() const {
    // A pending start has no process yet, so the folder it will start in is answered instead.
    if (session_.isStartPending()) return session_.pendingFolder();
    return cwdForPid(session_.childPid());
}

std::optional<ProgramInFront> PaneProcess::programInFront() const {
    if (!session_.isRunning()) return std::nullopt;
    return ::programInFront(session_.masterFd());
}

void PaneProcess::write(QByteArrayView bytes) {
    if (!session_.isRunning()) return;
    session_.write(bytes);
    // The pane learns of the input only after it went to the session, and never when no shell
    // runs.
    pane_.inputWritten(bytes);
}

void PaneProcess::write(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray bytes = encoder.encode(text);
    // An encoding error drops the whole text rather than sending part of it.
    if (encoder.hasError()) return;
    write(QByteArrayView(bytes));
}

bool PaneProcess::agreed(const EndingConsent& consent) const {
    return consent.covers(EndingScope::ofPane(&pane_));
}

bool PaneProcess::switchShell(const QString& shellPath, const EndingConsent& consent) {
    if (!agreed(consent)) return false;
    pane_.replaceShell(shellPath);
    return true;
}

bool PaneProcess::switchToShell(int index, const EndingConsent& consent) {
    const QList<ShellEntry>& shells = availableShells();
    // An index outside the list returns false before the consent is even checked.
    if (index < 0 || index >= shells.size()) return false;
    return switchShell(shells[index].path, consent);
}

bool PaneProcess::killForegroundProcess(const EndingConsent& consent) {
    if (!agreed(consent)) return false;
    session_.killForegroundProcess();
    return true;
}

bool PaneProcess::hangUp(const EndingConsent& consent) {
    if (!agreed(consent)) return false;
    // A covered consent returns true even when there is no shell process to signal.
    if (session_.childPid() >= 1) ::kill(session_.childPid(), SIGHUP);
    return true;
}

bool PaneProcess::resetTermiosModes(const EndingConsent& consent) {
    if (!agreed(consent)) return false;
    session_.resetTermiosModes();
    return true;
}
