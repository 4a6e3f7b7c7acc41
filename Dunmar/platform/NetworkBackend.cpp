#include "platform/NetworkBackend.h"

#include "platform/OwnFile.h"

// Defined when the module's code is linked in (the tests); the program itself opens the module.
extern "C" NetworkBackend* dunmarNetworkBackend() __attribute__((weak));

const LoadedModule<NetworkBackend>& networkModule() {
    static const LoadedModule<NetworkBackend> module = [] {
        if (dunmarNetworkBackend) return LoadedModule<NetworkBackend>{dunmarNetworkBackend(), std::nullopt};
        return loadProgramModule<NetworkBackend>(kNetworkModuleFile, "dunmarNetworkBackend");
    }();
    return module;
}
