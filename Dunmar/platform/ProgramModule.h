#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Parts of the program that only some runs use live in modules installed beside the executable
// ("libdunmar-network.so"), with the libraries they bring: linked to the executable, those would
// all be mapped and relocated at every start. Every module is opened through here, and only when
// it is the very file built with this executable: a file cut short would be mapped past its end
// and crash the program inside the dynamic loader, and one from another build would be called
// with another build's idea of the interface between them.

// Why a module cannot be had. The user is told which, in the interface's language
// (moduleFaultText); no caller takes it for an answer of the thing
// the module does (a keyring without the token, a network without a connection).
struct ModuleFault {
    enum class Kind {
        noFolder,   // the executable's own folder cannot be read (no /proc): nothing is opened
        missing,    // no such file beside the executable
        refused,    // not the file built with this executable: cut short, from another build, changed
        openFolder, // the program's folder can be written by other users (`detail` names it)
        unloadable, // the right file, but the dynamic loader could not load it (a library it needs)
    };
    Kind kind = Kind::missing;
    std::string fileName;
    std::string detail; // the loader's own words, for `unloadable`
};

// What opening a module gives: its entry point, or why there is none.
struct ModuleOpening {
    void* entry = nullptr;
    std::optional<ModuleFault> fault;
};

// A module's file name and the SHA-256 of the file built with this executable, in lower-case hex.
struct ModuleDigest {
    std::string_view fileName;
    std::string_view sha256;
};

// The digests written into the executable when it was built, one per module; empty in a program
// built without them (a test that links the modules' code in), which then opens no module.
std::span<const ModuleDigest> builtModuleDigests();

// The folder of the running executable, from /proc/self/exe; none when that cannot be read. There
// is no fallback: the current folder is anybody's, and a module planted there would run.
std::optional<std::string> programFolder();

// Opens `fileName` in `folder` and returns its function `entryName`. The file goes through the door
// of OwnFile.h (read once into a sealed copy, checked against its digest in `digests`; a name
// without one is refused), and the dynamic loader maps that checked copy. Says the fault on stderr
// too.
ModuleOpening openModuleIn(const std::optional<std::string>& folder, std::string_view fileName,
                           const char* entryName, std::span<const ModuleDigest> digests);

// The one door for the program's modules: `openModuleIn` on the executable's own folder with the
// digests built into it.
ModuleOpening openProgramModule(std::string_view fileName, const char* entryName);

// A module's backend, opened on the first call and kept for the process; either the backend or
// the fault, never neither.
template <typename Backend> struct LoadedModule {
    Backend* backend = nullptr;
    std::optional<ModuleFault> fault;
};

// Opens a module whose entry point returns its backend, through the door above.
template <typename Backend>
LoadedModule<Backend> loadProgramModule(std::string_view fileName, const char* entryName) {
    const ModuleOpening opened = openProgramModule(fileName, entryName);
    if (!opened.entry) return {nullptr, opened.fault};
    using Entry = Backend* (*)();
    Backend* backend = reinterpret_cast<Entry>(opened.entry)();
    if (!backend)
        return {nullptr, ModuleFault{ModuleFault::Kind::unloadable, std::string(fileName), "no backend"}};
    return {backend, std::nullopt};
}
