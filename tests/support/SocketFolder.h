#pragma once

// A private folder for the Unix sockets of a test, whose paths stay under the kernel's 108 bytes
// whatever TMPDIR is. A socket's whole path must fit in sockaddr_un, and a long TMPDIR (a CI runner's
// work folder, a deep build tree) leaves no room after it: the folder is made in the first of TMPDIR,
// the test's own runtime folder and /tmp that leaves room for the names the test puts in it. Made
// with mode 0700 and removed, with everything in it, when the object goes. Plain C++ and POSIX, for
// the tests without Qt too.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace testsupport {

class SocketFolder {
public:
    // `longestName`: the longest path the test puts below the folder ("tmux-0/default"), in bytes.
    explicit SocketFolder(std::size_t longestName = 32) {
        const std::size_t limit = sizeof(sockaddr_un::sun_path) - 1; // the final NUL
        const char* const candidates[] = {std::getenv("TMPDIR"), std::getenv("XDG_RUNTIME_DIR"), "/tmp"};
        for (const char* candidate : candidates) {
            if (!candidate || candidate[0] != '/') continue;
            std::string base = candidate;
            while (base.size() > 1 && base.back() == '/') base.pop_back();
            std::string pattern = base + "/dunmar-sockets-XXXXXX";
            if (pattern.size() + 1 + longestName > limit) continue;
            if (::mkdtemp(pattern.data())) {
                path_ = pattern;
                return;
            }
        }
        throw std::runtime_error("no temporary folder short enough for a socket path");
    }
    ~SocketFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    SocketFolder(const SocketFolder&) = delete;
    SocketFolder& operator=(const SocketFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string filePath(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace testsupport
