/*
 * Reads a whole regular file into a string under a size cap, turning every failure into an errno
 * value.
 */
#include "FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool readFileBytes(const std::string& path, size_t maxBytes, std::string& bytes, int& error) {
    bytes.clear();
    error = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EACCES;
    // A non-regular file sets EACCES first, so the loop never runs and nothing is read from a FIFO
    // or device.
    char chunk[65536];
    while (error == 0) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        // A file of exactly `maxBytes` passes; one byte more fails with EFBIG.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes)
            error = EFBIG;
        else
            bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return error == 0;
}
