#pragma once

#include "platform/ProgramModule.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The one door for every file the program runs or loads from its own folder: the repository
// reader it starts, the modules it opens. The file's bytes are read once, into a memory file that
// is then sealed against every change (write, grow, shrink, and the seals themselves); the digest
// is taken of that sealed copy and compared with the one built into the executable; and what is
// started or loaded is that copy, never the name on disk. A file swapped, rewritten in place or cut
// short after the check changes nothing that runs, and a script put in the reader's place is never
// started. The folder itself must be one that only its owner (the user or the system) can write:
// there anybody else could plant a file, so such an install is refused as a whole, with a message.

// Every file the program runs or loads from its own folder, and what it is to the program: a module
// whose function `entryName` is called, or a program that is started (no entry). The build writes
// the digest of each into the executable (Dunmar/CMakeLists.txt), and of no other.
inline constexpr char kNetworkModuleFile[] = "libdunmar-network.so";
inline constexpr char kPrintingModuleFile[] = "libdunmar-printing.so";
inline constexpr char kGitReaderFile[] = "dunmar-gitread";
struct OwnFileRole {
    const char* fileName;
    const char* entryName;
};
inline constexpr OwnFileRole kOwnFiles[] = {{kNetworkModuleFile, "dunmarNetworkBackend"},
                                            {kPrintingModuleFile, "dunmarPrintingBackend"},
                                            {kGitReaderFile, nullptr}};

// A sealed copy of one of the program's own files, checked; closed with the object.
class SealedFile {
public:
    SealedFile() = default;
    explicit SealedFile(int fd) : fd_(fd) {}
    SealedFile(SealedFile&& other) noexcept : fd_(other.release()) {}
    SealedFile& operator=(SealedFile&& other) noexcept;
    SealedFile(const SealedFile&) = delete;
    SealedFile& operator=(const SealedFile&) = delete;
    ~SealedFile();

    int fd() const { return fd_; }
    // The name the dynamic loader opens it by.
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
    int release();

private:
    int fd_ = -1;
};

struct SealedOpening {
    std::optional<SealedFile> file;
    std::optional<ModuleFault> fault;
};

// `fileName` in `folder`, sealed and checked against its digest in `digests` (a name without one
// is refused). Says the fault on stderr too.
SealedOpening sealOwnFile(const std::optional<std::string>& folder, std::string_view fileName,
                          std::span<const ModuleDigest> digests);

// `sealOwnFile` on the executable's own folder with the digests built into it.
SealedOpening sealProgramFile(std::string_view fileName);

// Whether users other than the folder's owner could write in it: writable by all, by a group that
// is not the user's own, or owned by somebody who is neither the user nor the system.
bool writableByOthers(uid_t owner, gid_t group, mode_t mode);
