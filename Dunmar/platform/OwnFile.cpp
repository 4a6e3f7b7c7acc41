#include "platform/OwnFile.h"

#include <QCryptographicHash>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

namespace {

// The reader and the modules are a few megabytes; anything far larger is not one of ours, and is
// not read through.
constexpr off_t kMaxOwnFileBytes = 64 * 1024 * 1024;

std::string_view kindWords(ModuleFault::Kind kind) {
    switch (kind) {
    case ModuleFault::Kind::noFolder:
        return "is not opened: the program's own folder cannot be found";
    case ModuleFault::Kind::missing:
        return "is missing from the program's folder";
    case ModuleFault::Kind::refused:
        return "is refused: it is not the file built with this program (cut short, from another build or "
               "changed)";
    case ModuleFault::Kind::openFolder:
        return "is refused: the program's folder can be written by other users";
    case ModuleFault::Kind::unloadable:
        return "could not be loaded";
    }
    return "";
}

SealedOpening refuse(ModuleFault::Kind kind, std::string_view fileName, std::string detail = {}) {
    ModuleFault fault{kind, std::string(fileName), std::move(detail)};
    const std::string_view words = kindWords(kind);
    std::fprintf(stderr, "Dunmar: %s %.*s%s%s\n", fault.fileName.c_str(), int(words.size()), words.data(),
                 fault.detail.empty() ? "" : ": ", fault.detail.c_str());
    return {std::nullopt, std::move(fault)};
}

std::optional<std::string_view> digestOf(std::span<const ModuleDigest> digests, std::string_view fileName) {
    for (const ModuleDigest& digest : digests)
        if (digest.fileName == fileName) return digest.sha256;
    return std::nullopt;
}

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// A memory file that may be sealed, and started where the system keeps memory files from being
// executed unless asked (MFD_EXEC is unknown to older kernels, which execute any).
int newMemoryFile(std::string_view fileName) {
    const std::string name(fileName);
    const int fd = static_cast<int>(::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC));
    if (fd >= 0 || errno != EINVAL) return fd;
    return static_cast<int>(::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
}

// Copies what `from` holds, at most the cap and one byte more, into `to`. False when a read or
// write fails or the file is longer than the cap.
bool copyBounded(int from, int to) {
    std::vector<char> buffer(256 * 1024);
    off_t total = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        total += got;
        if (total > kMaxOwnFileBytes || !writeAll(to, buffer.data(), static_cast<size_t>(got))) return false;
    }
}

// The SHA-256 of everything `fd` holds, read from its start without moving its offset.
std::optional<QByteArray> digestOf(int fd) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(256 * 1024);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        hash.addData(QByteArrayView(buffer.data(), got));
        at += got;
    }
    return hash.result().toHex();
}

} // namespace

SealedFile& SealedFile::operator=(SealedFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

SealedFile::~SealedFile() {
    if (fd_ >= 0) ::close(fd_);
}

int SealedFile::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool writableByOthers(uid_t owner, gid_t group, mode_t mode) {
    if (owner != ::getuid() && owner != 0) return true;
    if (mode & S_IWOTH) return true;
    return (mode & S_IWGRP) && group != ::getgid();
}

SealedOpening sealOwnFile(const std::optional<std::string>& folder, std::string_view fileName,
                          std::span<const ModuleDigest> digests) {
    if (!folder || folder->empty() || folder->front() != '/')
        return refuse(ModuleFault::Kind::noFolder, fileName);
    const int dir = ::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return refuse(ModuleFault::Kind::noFolder, fileName, std::strerror(errno));
    struct stat place {};
    if (::fstat(dir, &place) != 0 || writableByOthers(place.st_uid, place.st_gid, place.st_mode)) {
        ::close(dir);
        return refuse(ModuleFault::Kind::openFolder, fileName, *folder);
    }
    // Not blocking on a FIFO planted under the name; the checks below refuse it.
    const std::string name(fileName);
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    const int openError = errno;
    ::close(dir);
    if (fd < 0) {
        if (openError == ENOENT || openError == ENOTDIR) return refuse(ModuleFault::Kind::missing, fileName);
        return refuse(ModuleFault::Kind::refused, fileName, std::strerror(openError));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxOwnFileBytes) {
        ::close(fd);
        return refuse(ModuleFault::Kind::refused, fileName);
    }
    SealedFile copy(newMemoryFile(fileName));
    if (copy.fd() < 0) {
        ::close(fd);
        return refuse(ModuleFault::Kind::refused, fileName,
                      std::string("no memory file: ") + std::strerror(errno));
    }
    const bool copied = copyBounded(fd, copy.fd());
    ::close(fd);
    // Sealed before the digest is taken: from here on the copy cannot change, whoever holds it.
    constexpr int kSeals = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL;
    if (!copied || ::fcntl(copy.fd(), F_ADD_SEALS, kSeals) != 0 ||
        (::fcntl(copy.fd(), F_GET_SEALS) & kSeals) != kSeals)
        return refuse(ModuleFault::Kind::refused, fileName);
    const std::optional<std::string_view> expected = digestOf(digests, fileName);
    const std::optional<QByteArray> actual = digestOf(copy.fd());
    if (!expected || !actual ||
        QByteArrayView(*actual) != QByteArrayView(expected->data(), qsizetype(expected->size())))
        return refuse(ModuleFault::Kind::refused, fileName);
    return {std::move(copy), std::nullopt};
}

SealedOpening sealProgramFile(std::string_view fileName) {
    return sealOwnFile(programFolder(), fileName, builtModuleDigests());
}
