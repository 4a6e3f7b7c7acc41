#include "platform/ProgramModule.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

std::string programFolder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return ".";
    path.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void* openProgramModule(const char* fileName, const char* entryName) {
    const std::string path = programFolder() + "/" + fileName;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "Dunmar: %s cannot be loaded: %s\n", fileName, ::dlerror());
        return nullptr;
    }
    void* entry = ::dlsym(handle, entryName);
    if (!entry) std::fprintf(stderr, "Dunmar: %s has no %s\n", path.c_str(), entryName);
    return entry;
}
