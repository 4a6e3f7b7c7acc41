// A process that ends through exit() with a library exit hook standing, as the program does when
// Qt's X11 plugin ends it. What the hook found is written to the standard output:
//   late-static   a static made after the hook, and a function given to atexit() after it
//   other-thread  exit() called on a thread other than the hook's
//   returned      main() returns once the hook is gone
#include "app/process/LibraryExitHook.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Says at its end that it has ended, as an object Qt or the program makes on first use would lose
// its content then.
struct Late {
    bool alive = true;
    ~Late() {
        alive = false;
        std::puts("static destroyed");
    }
};

Late& late() {
    static Late object;
    return object;
}

} // namespace

int main(int argc, char** argv) {
    const char* scenario = argc > 1 ? argv[1] : "";
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    auto hook = std::make_unique<LibraryExitHook>(
        [] { std::puts(late().alive ? "hook: static alive" : "hook: static destroyed"); });
    if (std::strcmp(scenario, "late-static") == 0) {
        late();
        std::atexit([] { std::puts("atexit ran"); });
        std::exit(3);
    }
    if (std::strcmp(scenario, "other-thread") == 0) {
        late();
        std::thread([] { std::exit(4); }).join();
    }
    hook.reset();
    late();
    return 0;
}
