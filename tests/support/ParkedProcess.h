#pragma once

#include <QByteArray>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// A child process that stands in a folder, named by its bytes, until it goes: something whose
// folder a test can read from outside. pid() is 0 when the child could not enter the folder.
class ParkedProcess {
public:
    explicit ParkedProcess(const QByteArray& folder) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            const char entered = ::chdir(folder.constData()) == 0 ? 1 : 0;
            (void)!::write(ready[1], &entered, 1);
            if (entered) ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char entered = 0;
        const bool told = child > 0 && ::read(ready[0], &entered, 1) == 1;
        ::close(ready[0]);
        child_ = child;
        if (!told || !entered) end();
    }
    ~ParkedProcess() { end(); }
    ParkedProcess(const ParkedProcess&) = delete;
    ParkedProcess& operator=(const ParkedProcess&) = delete;

    pid_t pid() const { return child_ > 0 ? child_ : 0; }

private:
    void end() {
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        child_ = 0;
    }
    pid_t child_ = 0;
};

} // namespace testsupport
