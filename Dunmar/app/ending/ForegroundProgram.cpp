#include "app/ending/ForegroundProgram.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <unistd.h>

namespace {

// A process's name as the kernel keeps it (at most 15 bytes), or its number when that is gone.
QString processName(pid_t pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    QString name;
    if (comm.open(QIODevice::ReadOnly)) name = QString::fromUtf8(comm.read(64)).trimmed();
    return name.isEmpty() ? QString::number(pid) : name;
}

} // namespace

std::optional<ForegroundProgram> foregroundProgram(int masterFd, pid_t shellPid, const QString& shellPath) {
    if (shellPid < 1) return std::nullopt;
    const pid_t shellGroup = ::getpgid(shellPid);
    // The shell is gone (or was never started): ending the pane ends nothing that runs.
    if (shellGroup <= 0 && ::kill(shellPid, 0) != 0) return std::nullopt;
    // Linux answers the slave side's foreground group when asked on the master.
    const pid_t foreground = masterFd >= 0 ? ::tcgetpgrp(masterFd) : -1;
    if (foreground > 0 && foreground == shellGroup) {
        // The kernel keeps the first 15 bytes of the executable's name.
        const QString shell = QFileInfo(shellPath).fileName().left(15);
        const QString running = processName(shellPid);
        if (shell.isEmpty() || running == shell) return std::nullopt;
        return ForegroundProgram{foreground, running};
    }
    if (foreground <= 0 || shellGroup <= 0) return ForegroundProgram{-1, processName(shellPid)};
    return ForegroundProgram{foreground, processName(foreground)};
}
