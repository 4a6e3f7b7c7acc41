#include "platform/NetworkBackend.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

// Defined when the module's code is linked in (the tests); the program itself opens the module.
extern "C" NetworkBackend* dunmarNetworkBackend() __attribute__((weak));

namespace {

// The folder of the running executable: the module is installed beside it.
std::string programFolder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return ".";
    path.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

NetworkBackend* openModule() {
    if (dunmarNetworkBackend) return dunmarNetworkBackend();
    const std::string path = programFolder() + "/libdunmar-network.so";
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "Dunmar: the network module cannot be loaded: %s\n", ::dlerror());
        return nullptr;
    }
    using Entry = NetworkBackend* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "dunmarNetworkBackend"));
    if (!entry) {
        std::fprintf(stderr, "Dunmar: %s has no entry point\n", path.c_str());
        return nullptr;
    }
    return entry();
}

} // namespace

NetworkBackend* networkBackend() {
    static NetworkBackend* const backend = openModule();
    return backend;
}
