#include "platform/ProgramModule.h"

#include "platform/OwnFile.h"

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

// Written into the executable at build time from the files built with it; absent elsewhere.
std::span<const ModuleDigest> builtModuleDigestTable() __attribute__((weak));

namespace {

ModuleOpening unloadable(std::string_view fileName, std::string detail) {
    std::fprintf(stderr, "Dunmar: %.*s could not be loaded: %s\n", int(fileName.size()), fileName.data(),
                 detail.c_str());
    return {nullptr, ModuleFault{ModuleFault::Kind::unloadable, std::string(fileName), std::move(detail)}};
}

} // namespace

std::span<const ModuleDigest> builtModuleDigests() {
    if (!builtModuleDigestTable) return {};
    return builtModuleDigestTable();
}

std::optional<std::string> programFolder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return std::nullopt;
    path.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (path.front() != '/' || slash == std::string::npos) return std::nullopt;
    return path.substr(0, std::max<size_t>(slash, 1));
}

ModuleOpening openModuleIn(const std::optional<std::string>& folder, std::string_view fileName,
                           const char* entryName, std::span<const ModuleDigest> digests) {
    SealedOpening sealed = sealOwnFile(folder, fileName, digests);
    if (!sealed.file) return {nullptr, std::move(sealed.fault)};
    // The loader maps the sealed copy that was checked, whatever has happened to the file on disk.
    // The copy stays open while the module is loaded: the loader knows a module by the name it was
    // opened under, and a later module given the same descriptor number would be taken for it.
    void* handle = ::dlopen(sealed.file->path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return unloadable(fileName, why ? why : "");
    }
    sealed.file->release();
    void* entry = ::dlsym(handle, entryName);
    if (!entry) return unloadable(fileName, std::string("no ") + entryName);
    return {entry, std::nullopt};
}

ModuleOpening openProgramModule(std::string_view fileName, const char* entryName) {
    return openModuleIn(programFolder(), fileName, entryName, builtModuleDigests());
}
