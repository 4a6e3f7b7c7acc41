#pragma once

#include <functional>

// A library may end the process with exit() from deep inside the main loop: Qt's X11 plugin does
// when its connection to the X server breaks (the server died, the session ended under it), and
// Xlib's default I/O error handler does too. None of the program's own ending runs then. While a
// hook stands, its function runs from exit() before anything is torn down: the program's objects
// are in place, and so is every object of static storage (ours and the libraries'), however late
// it was made. It runs at most once, and only when exit() is called on the thread that made the
// hook. When main() returns the hook is gone and nothing runs.
class LibraryExitHook {
public:
    explicit LibraryExitHook(std::function<void()> onExit);
    ~LibraryExitHook();
    LibraryExitHook(const LibraryExitHook&) = delete;
    LibraryExitHook& operator=(const LibraryExitHook&) = delete;
};
