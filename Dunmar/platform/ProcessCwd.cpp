#include "platform/ProcessCwd.h"

#include "platform/NativePath.h"

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ownCurrentDirectory() {
    char buffer[PATH_MAX];
    // The current directory can vanish under a running process; the root is still a folder.
    if (!::getcwd(buffer, sizeof buffer) || buffer[0] != '/') return QStringLiteral("/");
    return nativepath::decode(QByteArrayView(buffer));
}

// A folder removed while a process stands in it reads as its name with " (deleted)" after it: the
// name of another folder, or of none. The note goes unless the name is the process's own folder
// (one can be called so); what is left is the name the folder had, which a rebuild or a checkout
// often makes again.
QByteArrayView withoutRemovedNote(const std::string& link, QByteArrayView name) {
    constexpr QByteArrayView kNote(" (deleted)");
    if (!name.endsWith(kNote)) return name;
    struct stat folder {};
    struct stat named {};
    if (::stat(link.c_str(), &folder) != 0) return name;
    const std::string path(name.data(), size_t(name.size()));
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == folder.st_dev && named.st_ino == folder.st_ino)
        return name;
    return name.chopped(kNote.size());
}

} // namespace

QString cwdForPid(pid_t pid) {
    if (pid > 0) {
        const std::string link = "/proc/" + std::to_string(pid) + "/cwd";
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
        // A result that fills the buffer may be cut short, so it is not trusted.
        if (n > 0 && static_cast<size_t>(n) < sizeof buffer)
            return nativepath::decode(withoutRemovedNote(link, QByteArrayView(buffer, n)));
    }
    return ownCurrentDirectory();
}
