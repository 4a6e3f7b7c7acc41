#include "updater/ProcessIdentity.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <cerrno>
#include <csignal>

namespace {

QString currentBootId() {
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.read(64)).trimmed();
}

// The start time field of /proc/<pid>/stat; none when it cannot be read.
std::optional<quint64> startTicksOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the fields are
    // counted from the last ')'. The start time is the 22nd field, the 20th after the name.
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20) return std::nullopt;
    bool ok = false;
    const quint64 ticks = fields[19].toULongLong(&ok);
    return ok ? std::optional<quint64>(ticks) : std::nullopt;
}

} // namespace

std::optional<ProcessIdentity> processIdentity(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const std::optional<quint64> ticks = startTicksOf(pid);
    if (!ticks) return std::nullopt;
    return ProcessIdentity{pid, *ticks, currentBootId()};
}

ProcessState processState(const ProcessIdentity& identity) {
    if (identity.pid <= 0) return ProcessState::gone;
    const QString boot = currentBootId();
    if (!boot.isEmpty() && !identity.bootId.isEmpty() && boot != identity.bootId) return ProcessState::gone;
    if (const std::optional<quint64> ticks = startTicksOf(identity.pid))
        return *ticks == identity.startTicks ? ProcessState::running : ProcessState::gone;
    // Not in /proc: gone when the system says there is no such process, else hidden from this one.
    if (::kill(pid_t(identity.pid), 0) != 0 && errno == ESRCH) return ProcessState::gone;
    return ProcessState::unknown;
}
