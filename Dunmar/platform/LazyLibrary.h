#pragma once

#include <mutex>

// A shared library opened on the first call into it. Dictation, the bell's sound and the updater's
// archives need libraries (and their own dozens of dependencies) that one shell tab never uses:
// linked to the executable they would all be mapped and relocated before the first frame, and
// stay in the program's memory. Each of those libraries gets a file that defines the functions the
// program calls, with the library's own signatures, as forwarders through `DUNMAR_LAZY_FUNCTION`;
// the code that calls them stays as it is.
class LazyLibrary {
public:
    // The library by its versioned file name ("libsodium.so.23"), as the dynamic linker finds it.
    explicit constexpr LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The library's own function of that name, opening the library on first use; nullptr when the
    // library or the function is missing (said once on stderr). Safe from any thread.
    void* symbol(const char* name);

private:
    const char* soname_ = nullptr;
    std::once_flag opened_;
    void* handle_ = nullptr;
};

// Defines `name` as a forwarder to the library's function of the same name, looked up once. When
// it cannot be had the forwarder returns `fallback`, a value the callers already treat as failure
// (a null object, an error code), so that a feature whose library is missing fails as it would
// when its device or file is missing. `params` and `args` are the parenthesised parameter list and
// the names passed on.
#define DUNMAR_LAZY_FUNCTION(library, result, name, params, args, fallback)                                  \
    result name params {                                                                                     \
        using Function = result(*) params;                                                                   \
        static const Function real = reinterpret_cast<Function>((library).symbol(#name));                    \
        if (!real) return fallback;                                                                          \
        return real args;                                                                                    \
    }
