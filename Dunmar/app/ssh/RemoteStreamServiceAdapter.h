#pragma once

#include "platform/HttpRequest.h"
#include "ssh/RemoteStreamService.h"

#include <memory>

class Defaults;

// The remote streamer as the controller's service, reading the relay, the switch and the pairing
// code from the defaults; switched on already when the switch was on at the last quit. `tls` adds
// to the authorities the system trusts (a test's own).
std::unique_ptr<RemoteStreamService> makeRemoteStreamService(Defaults& defaults, const TlsTrust& tls = {});
