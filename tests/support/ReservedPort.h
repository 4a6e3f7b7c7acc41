#pragma once

// A local TCP port a test names to a program it starts (a browser's debugging port), kept from the
// other tests running at the same time. A port the system hands out and the test closes again is
// free only for a moment: the kernel gives the same range to every outgoing connection and every
// listen on port 0, so on a busy machine another test takes it before the program does. This one
// lies below the kernel's ephemeral range, where nothing is handed out, and is claimed among the
// tests by an abstract Unix socket of its own that goes with the process, however it ends.
// Plain C++ and POSIX, for the tests without Qt too.

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

class ReservedPort {
public:
    ReservedPort() {
        int ephemeralLow = 32768;
        std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
        range >> ephemeralLow;
        const int low = 10000;
        const int high = ephemeralLow > low + 1000 ? ephemeralLow : 65535;
        const int from = ephemeralLow > low + 1000 ? low : 61000;
        std::mt19937 pick{std::random_device{}()};
        std::uniform_int_distribution<int> ports(from, high - 1);
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const int port = ports(pick);
            const int claim = claimAmongTests(port);
            if (claim < 0) continue;
            if (isFree(port)) {
                claim_ = claim;
                port_ = port;
                return;
            }
            ::close(claim);
        }
        throw std::runtime_error("no free local port below the ephemeral range");
    }
    ~ReservedPort() { ::close(claim_); }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    int port() const { return port_; }

private:
    static int claimAmongTests(int port) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "dunmar-test-port-" + std::to_string(port);
        std::memcpy(address.sun_path + 1, name.data(), name.size()); // abstract: a leading NUL
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static bool isFree(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return free;
    }

    int claim_ = -1;
    int port_ = 0;
};

} // namespace testsupport
