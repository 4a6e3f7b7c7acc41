#include "platform/NetworkBackend.h"

#include "platform/ProgramModule.h"

// Defined when the module's code is linked in (the tests); the program itself opens the module.
extern "C" NetworkBackend* dunmarNetworkBackend() __attribute__((weak));

NetworkBackend* networkBackend() {
    static NetworkBackend* const backend = [] {
        if (dunmarNetworkBackend) return dunmarNetworkBackend();
        using Entry = NetworkBackend* (*)();
        const auto entry = reinterpret_cast<Entry>(openProgramModule("libdunmar-network.so", "dunmarNetworkBackend"));
        return entry ? entry() : nullptr;
    }();
    return backend;
}
