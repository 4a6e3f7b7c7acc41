#include "terminalview/ProgramInFront.h"

#include <QFile>
#include <unistd.h>

namespace {

// The name and the start time of process `pid` from its stat line: "pid (name) state ppid ...",
// the start time being the 22nd field. The name may hold blanks and parentheses of its own, so the
// fields after it are counted from its last ')'.
bool readLeader(pid_t pid, unsigned long long* start, QString* name) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.read(4096);
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open) return false;
    // After the name: the 3rd field (state) onwards; the start time is the 20th of these.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr int kStartTimeAfterName = 19;
    if (fields.size() <= kStartTimeAfterName) return false;
    bool ok = false;
    *start = fields[kStartTimeAfterName].toULongLong(&ok);
    if (!ok) return false;
    *name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    return true;
}

} // namespace

QString ProgramInFront::key() const {
    return QStringLiteral("%1/%2").arg(group).arg(leaderStart);
}

std::optional<ProgramInFront> programInFront(int masterFd) {
    if (masterFd < 0) return std::nullopt;
    // Linux answers the slave side's foreground group when asked on the master.
    const pid_t group = ::tcgetpgrp(masterFd);
    if (group <= 0) return std::nullopt;
    ProgramInFront front;
    front.group = group;
    // A group's number is not given to a new process while the group lives, so a leader that is
    // gone leaves the number itself to tell the group apart.
    if (!readLeader(group, &front.leaderStart, &front.leaderName)) {
        front.leaderStart = 0;
        front.leaderName.clear();
    }
    return front;
}
