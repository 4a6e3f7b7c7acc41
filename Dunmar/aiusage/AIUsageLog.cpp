#include "aiusage/AIUsageLog.h"

#include "platform/AtomicFile.h"
#include "platform/PrivateFolder.h"
#include "platform/StateFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString AIUsageLog::defaultPath() {
    return statefolder::path() + QStringLiteral("/aiusage.log");
}

void AIUsageLog::write(const QString& message) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QByteArray line =
        (QLatin1Char('[') + stamp + QStringLiteral(" +0000] ") + message + QLatin1Char('\n')).toUtf8();
    privatefolder::ensure(QFileInfo(path_).absolutePath());
    // Opened without waiting and only written when it is a regular file: a FIFO put in its place
    // held the monitor (and the window's main loop) until something read it.
    const int fd = ::open(QFile::encodeName(path_).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    ::fchmod(fd, 0600);
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n <= 0) break;
        done += n;
    }
    const qint64 size = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    if (size > kMaxBytes) trim();
}

void AIUsageLog::trim() {
    // Through the door every replace goes through: a line another instance appends between the read
    // and the replace is kept (the newest half is taken again), and a link or FIFO put in the log's
    // place is never followed or waited on.
    const auto compose = [](const atomicfile::Reading& reading) -> atomicfile::Composed {
        if (!reading.bytes || reading.bytes->size() <= kMaxBytes)
            return {atomicfile::Composed::Step::leave, {}, {}};
        // The newest half, from the start of a whole line.
        QByteArray kept = reading.bytes->right(kMaxBytes / 2);
        const qsizetype firstBreak = kept.indexOf('\n');
        kept = firstBreak >= 0 ? kept.mid(firstBreak + 1) : QByteArray();
        return {atomicfile::Composed::Step::write, kept, {}};
    };
    atomicfile::update(path_, kMaxReadBytes, compose, nullptr,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
