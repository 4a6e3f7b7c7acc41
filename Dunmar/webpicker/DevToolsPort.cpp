#include "webpicker/DevToolsPort.h"

#include "platform/Defaults.h"
#include "settings/SettingsKeys.h"

#include <QTcpServer>

namespace devtools {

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
    QTcpServer probe;
    return port > 0 && port < 65536 && probe.listen(QHostAddress::LocalHost, quint16(port));
}

std::optional<int> freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return std::nullopt;
    return int(probe.serverPort());
}

} // namespace devtools
