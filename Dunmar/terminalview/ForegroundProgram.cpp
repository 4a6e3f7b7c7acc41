#include "terminalview/ForegroundProgram.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A process's name as the kernel keeps it (at most 15 bytes), or its number when that is gone.
QString processName(pid_t pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    QString name;
    if (comm.open(QIODevice::ReadOnly)) name = QString::fromUtf8(comm.read(64)).trimmed();
    return name.isEmpty() ? QString::number(pid) : name;
}

// The name a question shows: whole, where the kernel's is cut.
QString shownName(pid_t pid) {
    return wholeProgramName(processName(pid), pid);
}

// Whether `pid` is still our own copy, between the fork and the exec of a pane's shell: it runs
// nothing of the user's yet. Compared by the file itself, so that a path that changed since we
// started still matches.
bool isOurOwnImage(pid_t pid) {
    struct stat child {};
    struct stat self {};
    if (::stat(QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit().constData(), &child) != 0) return false;
    if (::stat("/proc/self/exe", &self) != 0) return false;
    return child.st_dev == self.st_dev && child.st_ino == self.st_ino;
}

} // namespace

std::optional<ForegroundProgram> foregroundProgram(int masterFd, pid_t shellPid, const QString& shellPath) {
    if (shellPid < 1) return std::nullopt;
    const pid_t shellGroup = ::getpgid(shellPid);
    // The shell is gone (or was never started): ending the pane ends nothing that runs.
    if (shellGroup <= 0 && ::kill(shellPid, 0) != 0) return std::nullopt;
    // A tab closed just as it opens: its shell is not started yet, and nothing is lost by the close.
    if (isOurOwnImage(shellPid)) return std::nullopt;
    // Linux answers the slave side's foreground group when asked on the master.
    const pid_t foreground = masterFd >= 0 ? ::tcgetpgrp(masterFd) : -1;
    if (foreground > 0 && foreground == shellGroup) {
        // The kernel keeps the first 15 bytes of the executable's name.
        const QString shell = QFileInfo(shellPath).fileName().left(15);
        const QString running = processName(shellPid);
        if (shell.isEmpty() || running == shell) return std::nullopt;
        return ForegroundProgram{foreground, wholeProgramName(running, shellPid)};
    }
    if (foreground <= 0 || shellGroup <= 0) return ForegroundProgram{-1, shownName(shellPid)};
    return ForegroundProgram{foreground, shownName(foreground)};
}

QString wholeProgramName(const QString& comm, pid_t pid) {
    // The kernel keeps only a name's first 15 bytes: the whole one is the file the command line
    // started (its first word, or the script an interpreter was given), read only so far.
    constexpr int kCommLength = 15;
    if (comm.toUtf8().size() < kCommLength) return comm;
    // The 15 bytes may end inside a character, which read as a replacement character.
    QString kept = comm;
    while (kept.endsWith(QChar::ReplacementCharacter)) kept.chop(1);
    if (kept.isEmpty()) return comm;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly)) return comm;
    const QList<QByteArray> words = cmdline.read(64 * 1024).split('\0');
    for (int i = 0; i < std::min<qsizetype>(2, words.size()); ++i) {
        const QString word = QString::fromUtf8(words[i]);
        const QString file = word.section(u'/', -1);
        // A file's name holds at most 255 bytes: a longer word is no file's name.
        if (file.size() > kept.size() && file.startsWith(kept) && file.toUtf8().size() <= 255) return file;
    }
    return comm;
}
