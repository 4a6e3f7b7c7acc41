/*
 * Opens the library at its first lookup, once for all threads, then finds each name in it.
 */
#include "platform/LazyLibrary.h"

#include <cstdio>
#include <dlfcn.h>

void* LazyLibrary::symbol(const char* name) {
    std::call_once(opened_, [this] {
        handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) std::fprintf(stderr, "Dunmar: %s cannot be loaded: %s\n", soname_, ::dlerror());
    });
    // A failed open is never retried, so each later lookup returns nullptr.
    if (!handle_) return nullptr;
    void* found = ::dlsym(handle_, name);
    if (!found) std::fprintf(stderr, "Dunmar: %s has no %s\n", soname_, name);
    return found;
}
