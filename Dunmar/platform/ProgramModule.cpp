#include "platform/ProgramModule.h"

#include "localisation/Loc.h"

#include <QCryptographicHash>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Written into the executable at build time from the modules built with it; absent elsewhere.
std::span<const ModuleDigest> builtModuleDigestTable() __attribute__((weak));

namespace {

// A module is a megabyte or two; anything far larger is not one of ours, and is not read through.
constexpr off_t kMaxModuleBytes = 64 * 1024 * 1024;

std::string_view kindWords(ModuleFault::Kind kind) {
    switch (kind) {
    case ModuleFault::Kind::noFolder:
        return "is not opened: the program's own folder cannot be found";
    case ModuleFault::Kind::missing:
        return "is missing from the program's folder";
    case ModuleFault::Kind::refused:
        return "is refused: it is not the file built with this program (cut short, from another build or "
               "changed)";
    case ModuleFault::Kind::unloadable:
        return "could not be loaded";
    }
    return "";
}

ModuleOpening refuse(ModuleFault::Kind kind, std::string_view fileName, std::string detail = {}) {
    ModuleFault fault{kind, std::string(fileName), std::move(detail)};
    const std::string_view words = kindWords(kind);
    std::fprintf(stderr, "Dunmar: %s %.*s%s%s\n", fault.fileName.c_str(), int(words.size()), words.data(),
                 fault.detail.empty() ? "" : ": ", fault.detail.c_str());
    return {nullptr, std::move(fault)};
}

std::optional<std::string_view> digestOf(std::span<const ModuleDigest> digests, std::string_view fileName) {
    for (const ModuleDigest& digest : digests)
        if (digest.fileName == fileName) return digest.sha256;
    return std::nullopt;
}

// The SHA-256 of the whole file behind `fd`, read in pieces; none when the read fails.
std::optional<QByteArray> digestOfFile(int fd) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        hash.addData(QByteArrayView(buffer, got));
    }
    return hash.result().toHex();
}

} // namespace

std::string ModuleFault::text() const {
    switch (kind) {
    case Kind::noFolder:
        return Loc::moduleNoFolder(fileName);
    case Kind::missing:
        return Loc::moduleMissing(fileName);
    case Kind::refused:
        return Loc::moduleRefused(fileName);
    case Kind::unloadable:
        return Loc::moduleLoadFailed(fileName, detail);
    }
    return Loc::moduleMissing(fileName);
}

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
    if (!folder || folder->empty() || folder->front() != '/')
        return refuse(ModuleFault::Kind::noFolder, fileName);
    const std::optional<std::string_view> expected = digestOf(digests, fileName);
    const std::string path = *folder + '/' + std::string(fileName);
    // Not blocking on a FIFO planted under the module's name; the checks below refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return refuse(ModuleFault::Kind::missing, fileName);
        return refuse(ModuleFault::Kind::refused, fileName, std::strerror(error));
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxModuleBytes;
    const std::optional<QByteArray> actual = regular ? digestOfFile(fd) : std::nullopt;
    if (!expected || !actual ||
        QByteArrayView(*actual) != QByteArrayView(expected->data(), qsizetype(expected->size()))) {
        ::close(fd);
        return refuse(ModuleFault::Kind::refused, fileName);
    }
    // The loader opens the very file that was read, whatever has happened to the name since. The
    // descriptor stays open while the module is loaded: the loader knows a module by the name it was
    // opened under, and a later module given the same descriptor number would be taken for it.
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    void* handle = ::dlopen(byDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        ::close(fd);
        return refuse(ModuleFault::Kind::unloadable, fileName, why ? why : "");
    }
    void* entry = ::dlsym(handle, entryName);
    if (!entry) return refuse(ModuleFault::Kind::unloadable, fileName, std::string("no ") + entryName);
    return {entry, std::nullopt};
}

ModuleOpening openProgramModule(std::string_view fileName, const char* entryName) {
    return openModuleIn(programFolder(), fileName, entryName, builtModuleDigests());
}
