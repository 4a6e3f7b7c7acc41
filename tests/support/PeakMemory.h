#pragma once

// The process's peak resident memory, which a test resets before a step and reads after it: what
// a step held at its worst, whatever it released again before the test could look.

#include <QFile>
#include <QtGlobal>

namespace testsupport {

// Starts the peak afresh from what the process holds now (Linux: 5 > /proc/self/clear_refs).
inline bool resetPeakMemory() {
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// A memory line of /proc/self/status ("VmHWM", "VmRSS") in KiB; -1 when the kernel does not say.
inline qint64 memoryStatusKiB(const QByteArray& field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The peak since the last reset, in KiB.
inline qint64 peakMemoryKiB() {
    return memoryStatusKiB("VmHWM");
}

} // namespace testsupport
