#include "webpicker/DevToolsPort.h"

#include "platform/Defaults.h"
#include "settings/SettingsKeys.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devtools {

namespace {

// Listens on 127.0.0.1:`port` (0: a port the kernel chooses) for a moment and says on which port,
// none when that cannot be. The address is reusable as a server's would be, so that a port left in
// TIME_WAIT by an earlier browser still counts as free.
std::optional<int> listenBriefly(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    std::optional<int> bound;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd, 1) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        bound = ntohs(address.sin_port);
    ::close(fd);
    return bound;
}

} // namespace

int portForBrowserChoice(long long browserChoice) {
    return browserChoice == 1 ? 9221 : 9222;
}

int debugPort(const Defaults& defaults) {
    return portForBrowserChoice(defaults.integer(settings::kWebPickerBrowser));
}

QString httpBase(int port) {
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool portIsFree(int port) {
    return port > 0 && port < 65536 && listenBriefly(port).has_value();
}

std::optional<int> freePort() {
    return listenBriefly(0);
}

} // namespace devtools
