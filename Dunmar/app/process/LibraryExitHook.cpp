#include "app/process/LibraryExitHook.h"

#include <cstdlib>
#include <thread>
#include <utility>

namespace {

std::function<void()>* gOnExit = nullptr;
std::thread::id gOwner;

void runOnExit() {
    // The function works on the program's objects, which belong to the thread that made the hook:
    // an exit() called on another thread leaves them alone.
    if (std::this_thread::get_id() != gOwner) return;
    // Taken first: a second exit() from inside the function must not run it again.
    std::function<void()>* onExit = std::exchange(gOnExit, nullptr);
    if (onExit && *onExit) (*onExit)();
}

} // namespace

LibraryExitHook::LibraryExitHook(std::function<void()> onExit) {
    static bool registered = false;
    if (!registered) registered = std::atexit(runOnExit) == 0;
    gOwner = std::this_thread::get_id();
    delete std::exchange(gOnExit, new std::function<void()>(std::move(onExit)));
}

LibraryExitHook::~LibraryExitHook() {
    delete std::exchange(gOnExit, nullptr);
}
