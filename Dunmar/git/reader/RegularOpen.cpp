// The library opens every file of a repository through open(). A repository may put a FIFO or a
// device where a file is read (".gitignore", an included configuration): opened as it is, a FIFO
// blocks the reader until its time limit, and a device may be read without end. The program's own
// definition of open() comes before the C library's for every library it loads, so each open the
// library makes lands here: only regular files and folders are opened, and nothing waits. What is
// refused, here or by the system, is noted (OwnFiles.h), so that a file of git's own the reader
// could not read is said, never taken as absent.
#undef _FORTIFY_SOURCE
#include "OwnFiles.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    struct stat before;
    if (::stat(path, &before) == 0 && !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode)) {
        noteRefusedFile(path, typeWord(before.st_mode));
        errno = EACCES;
        return -1;
    }
    // Without waiting, also when the name was swapped for a FIFO since the look above.
    const int fd =
        static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags | O_NONBLOCK | O_NOCTTY, mode));
    if (fd < 0) {
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR) noteRefusedFile(path, refusalWords(error));
        errno = error;
        return -1;
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || (!S_ISREG(opened.st_mode) && !S_ISDIR(opened.st_mode))) {
        ::close(fd);
        noteRefusedFile(path, typeWord(opened.st_mode));
        errno = EACCES;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
