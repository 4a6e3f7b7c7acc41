#pragma once

#include "ssh/RemoteStreamService.h"

#include <QSslConfiguration>
#include <memory>
#include <optional>

class Defaults;

// The remote streamer as the controller's service, reading the relay, the switch and the pairing
// code from the defaults; switched on already when the switch was on at the last quit. `ssl`
// replaces the system's TLS settings (a test's own authority).
std::unique_ptr<RemoteStreamService> makeRemoteStreamService(
    Defaults& defaults, const std::optional<QSslConfiguration>& ssl = std::nullopt);
