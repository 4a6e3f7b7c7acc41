#include "platform/ProcessCwd.h"

#include "platform/NativePath.h"

#include <climits>
#include <string>
#include <unistd.h>

namespace {

QString ownCurrentDirectory() {
    char buffer[PATH_MAX];
    // The current directory can vanish under a running process; the root is still a folder.
    if (!::getcwd(buffer, sizeof buffer) || buffer[0] != '/') return QStringLiteral("/");
    return nativepath::decode(QByteArrayView(buffer));
}

} // namespace

QString cwdForPid(pid_t pid) {
    if (pid > 0) {
        const std::string link = "/proc/" + std::to_string(pid) + "/cwd";
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
        // A result that fills the buffer may be cut short, so it is not trusted.
        if (n > 0 && static_cast<size_t>(n) < sizeof buffer)
            return nativepath::decode(QByteArrayView(buffer, static_cast<qsizetype>(n)));
    }
    return ownCurrentDirectory();
}
