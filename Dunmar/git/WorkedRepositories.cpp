/*
 * Keeps one process-wide set of device:inode keys for repositories' common folders. A mutex guards
 * the set, so remember and contains may be called from any thread.
 */
#include "git/WorkedRepositories.h"

#include "platform/NativePath.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <optional>
#include <sys/stat.h>

namespace workedrepos {

namespace {

struct Known {
    QMutex mutex;
    QSet<QString> keys;
};

Known& known() {
    static Known k;
    return k;
}

// stat follows links, so two paths to one folder give the same key. An empty or missing path gives
// no key, and contains then answers false. Device 2049 and inode 131 become "2049:131".
std::optional<QString> keyOf(const QString& commonDir) {
    struct stat st;
    if (commonDir.isEmpty() || ::stat(nativepath::encode(commonDir).constData(), &st) != 0)
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino);
}

} // namespace

void remember(const QString& commonDir) {
    if (const std::optional<QString> key = keyOf(commonDir)) {
        QMutexLocker lock(&known().mutex);
        known().keys.insert(*key);
    }
}

bool contains(const QString& commonDir) {
    const std::optional<QString> key = keyOf(commonDir);
    if (!key) return false;
    QMutexLocker lock(&known().mutex);
    return known().keys.contains(*key);
}

} // namespace workedrepos
