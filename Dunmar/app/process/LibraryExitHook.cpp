#include "app/process/LibraryExitHook.h"

#include <utility>

namespace {

std::function<void()>* gOnExit = nullptr;

// Lives on the thread that made the hook. exit() called on that thread destroys the thread's
// objects first, before any object of static storage and before any function given to atexit():
// its destructor runs the hook with everything the program made still in place, whenever it was
// made. An exit() on another thread destroys that thread's objects only, and the hook stays.
struct ExitSentinel {
    ExitSentinel() = default;
    ExitSentinel(const ExitSentinel&) = delete;
    ExitSentinel& operator=(const ExitSentinel&) = delete;
    ~ExitSentinel() {
        // Taken first: a second exit() from inside the function must not run it again.
        std::function<void()>* onExit = std::exchange(gOnExit, nullptr);
        if (onExit && *onExit) (*onExit)();
        delete onExit;
    }
};

} // namespace

LibraryExitHook::LibraryExitHook(std::function<void()> onExit) {
    // Made at its first use on this thread, and destroyed with the thread or at exit().
    thread_local ExitSentinel sentinel;
    (void)sentinel;
    delete std::exchange(gOnExit, new std::function<void()>(std::move(onExit)));
}

LibraryExitHook::~LibraryExitHook() {
    delete std::exchange(gOnExit, nullptr);
}
