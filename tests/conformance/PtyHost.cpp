/*
 * Runs a command under a pseudo-terminal, records every byte it writes and feeds those bytes to a
 * Terminal, and turns that Terminal's grid into row text and background-run text for comparison.
 * The constructor resolves the executable on a fixed PATH, makes a temporary home directory, forks
 * with forkpty and sets the master non-blocking; the terminal's replies go back to the program
 * through writeAll. pump is the one place that reads the master, and waitUntil, waitForScreenText
 * and waitForExit loop on it in 20 ms polls until a condition holds, the pty closes (closed_) or a
 * deadline passes. snapshot ties the current screen, cursor line and backgrounds to the current
 * stream length, and the destructor kills and reaps a child that has not been reaped and removes
 * the home directory.
 */
#include "conformance/PtyHost.h"

#include "conformance/TextUtil.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace conformance {

namespace {

// Serves both as the search path for the executable and as the child's PATH, so the program sees
// the same directories the host searched.
constexpr const char* kPath = "/usr/local/bin:/usr/bin:/bin";

std::string findExecutable(const std::string& name) {
    // A name containing a slash is used as given, without checking it; otherwise each directory is
    // tried in order and the first one holding an executable file wins, e.g. "tmux" tries
    // "/usr/local/bin/tmux", then "/usr/bin/tmux", then "/bin/tmux".
    if (name.find('/') != std::string::npos) return name;
    std::string_view path = kPath;
    while (!path.empty()) {
        const std::size_t colon = path.find(':');
        const std::string candidate = std::string(path.substr(0, colon)) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        // With no colon left, the last directory has just been tried, so the view empties and the
        // loop ends.
        path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
    }
    throw std::runtime_error("conformance host: no executable " + name + " on " + kPath +
                             " (scripts/install-deps installs it)");
}

} // namespace

ScreenText screenText(const Terminal& terminal) {
    ScreenText rows;
    for (std::int64_t y = 0; y < terminal.rows(); ++y) {
        std::string line;
        for (const Cell& cell : terminal.gridRow(y)) {
            // Width-0 cells are skipped, so a wide character is written once; trimming then turns
            // a blank row into an empty string.
            if (cell.width == 0) continue;
            char32_t one = 0;
            for (char32_t c : terminal.textOf(cell, one)) appendUtf8(line, c);
        }
        rows.push_back(trimRight(line));
    }
    return rows;
}

ScreenText backgroundText(const Terminal& terminal) {
    ScreenText rows;
    for (std::int64_t y = 0; y < terminal.rows(); ++y) {
        std::vector<std::string> cells;
        for (const Cell& cell : terminal.gridRow(y)) {
            const TextAttrs attrs = terminal.attrsOf(cell);
            // Exactly fits "#", six hex digits and the terminating null.
            char rgb[8];
            if (attrs.bgRGB) {
                std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", attrs.bgRGB->r, attrs.bgRGB->g,
                              attrs.bgRGB->b);
                cells.emplace_back(rgb);
            } else {
                // A bg value of 0 is written "." and any other value as "p" and its number, e.g. 4
                // becomes "p4".
                cells.push_back(attrs.bg == 0 ? "." : "p" + std::to_string(attrs.bg));
            }
        }
        rows.push_back(backgroundRuns(cells));
    }
    return rows;
}

std::string cursorLine(long column, long row) {
    return "[cursor at column " + std::to_string(column) + ", row " + std::to_string(row) + "]";
}

PtyHost::PtyHost(PtyCommand command, std::string caseName) : terminal_(command.cols, command.rows) {
    if (command.argv.empty()) throw std::runtime_error("conformance host: empty command");
    recording_.caseName = std::move(caseName);
    recording_.cols = command.cols;
    recording_.rows = command.rows;

    // Everything the child needs is built before the fork, so the child only makes
    // async-signal-safe calls; a missing executable throws before any directory exists.
    const std::string executable = findExecutable(command.argv.front());
    std::string homeTemplate =
        (std::filesystem::temp_directory_path() / "dunmar-conformance-home-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the template is a mutable string that
    // home_ copies afterwards.
    if (!mkdtemp(homeTemplate.data()))
        throw std::runtime_error("conformance host: cannot make a home directory");
    home_ = homeTemplate;
    std::vector<std::string> env = {"TERM=xterm-256color",        "LANG=C.UTF-8",  "HOME=" + home_,
                                    std::string("PATH=") + kPath, "SHELL=/bin/sh", "USER=conformance"};
    std::vector<char*> argvPtrs;
    for (std::string& a : command.argv) argvPtrs.push_back(a.data());
    argvPtrs.push_back(nullptr);
    std::vector<char*> envPtrs;
    for (std::string& e : env) envPtrs.push_back(e.data());
    envPtrs.push_back(nullptr);
    // An empty working directory means the fresh home directory.
    const std::string cwd = command.workingDirectory.empty() ? home_ : command.workingDirectory;

    winsize size{};
    size.ws_col = static_cast<unsigned short>(command.cols);
    size.ws_row = static_cast<unsigned short>(command.rows);
    // forkpty gives the child a new session whose controlling terminal is the pty, already sized
    // cols by rows.
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ < 0) {
        const std::string reason = strerror(errno);
        std::error_code ignored;
        // A throwing constructor never runs the destructor, so the home directory is removed here.
        std::filesystem::remove_all(home_, ignored);
        throw std::runtime_error("conformance host: forkpty failed: " + reason);
    }
    if (child_ == 0) {
        // Only async-signal-safe calls from here on. The program starts with default signal
        // dispositions and nothing blocked, whatever the test runner set for itself.
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU}) {
            sigaction(sig, &defaults, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Exit status 126 means the chdir failed and 127 that execve failed; waitForExit reports
        // both like any other exit code.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        // Closes every inherited descriptor above stderr, so the program holds none of the
        // runner's files.
        closefrom(3);
        execve(executable.c_str(), argvPtrs.data(), envPtrs.data());
        _exit(127);
    }
    // Non-blocking, so pump's read loop ends on EAGAIN instead of blocking; close-on-exec keeps
    // the master out of later children.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);

    // Replies produced while pump processes output are written back immediately, in the order the
    // terminal produces them.
    terminal_.onResponse = [this](const std::string& reply) { writeAll(reply); };
}

PtyHost::~PtyHost() {
    if (child_ > 0 && !reaped_) {
        // A negative pid sends the signal to the whole process group, reaching grandchildren the
        // program started.
        kill(-child_, SIGKILL); // the child leads its own session and process group
        kill(child_, SIGKILL);
        // A blocking wait after SIGKILL, so no zombie is left behind.
        waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    std::error_code ignored;
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

void PtyHost::writeAll(std::string_view bytes) {
    // Keys and replies are small; the pty's input queue takes them at once unless the program has
    // stopped reading, in which case its output is still drained so that neither side blocks.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!bytes.empty() && !closed_) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(std::size_t(n));
            continue;
        }
        // Any other error abandons the rest of the bytes silently.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return; // the program is gone
        if (std::chrono::steady_clock::now() > deadline) return;
        pollfd p{master_, POLLOUT, 0};
        // On EAGAIN or a zero-length write, waits up to 10 ms for room and tries again until the
        // 10 s deadline.
        poll(&p, 1, 10);
    }
}

void PtyHost::send(std::string_view keys) {
    writeAll(keys);
}

bool PtyHost::pump(std::chrono::milliseconds wait) {
    if (closed_) return false;
    pollfd p{master_, POLLIN, 0};
    const int ready = poll(&p, 1, int(wait.count()));
    // A timeout or a poll error counts as still open.
    if (ready <= 0) return true;
    char buffer[32768];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            // Appended before processing, so snapshot offsets count exactly the bytes the terminal
            // has seen.
            recording_.bytes.append(buffer, std::size_t(n));
            terminal_.process(std::string_view(buffer, std::size_t(n)));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        // A zero-byte read counts as closed too, and writeAll stops from then on.
        closed_ = true; // EIO: every descriptor of the terminal's other side is closed
        return false;
    }
}

bool PtyHost::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // done is tested before each pump, and again after the pump that closes the pty, so output
        // read last still counts.
        if (done()) return true;
        if (closed_ || std::chrono::steady_clock::now() > deadline) return false;
        pump(20ms);
    }
}

bool PtyHost::screenHas(std::string_view text) const {
    for (const std::string& row : screenText(terminal_)) {
        if (row.find(text) != std::string::npos) return true;
    }
    return false;
}

bool PtyHost::waitForScreenText(std::string_view text, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return screenHas(text); }, timeout);
}

int PtyHost::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_ && std::chrono::steady_clock::now() < deadline) pump(20ms);
    while (!reaped_ && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t r = waitpid(child_, &status, WNOHANG);
        if (r == child_) {
            reaped_ = true;
            // For example, exit(3) gives 3, while a death by signal gives -1.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        std::this_thread::sleep_for(5ms); // the last descriptor closed just before the exit
    }
    // Once reaped, later calls return the stored status without waiting.
    return reaped_ ? exitStatus_ : -1;
}

void PtyHost::snapshot(std::string label) {
    ScreenText screen = screenText(terminal_);
    // The cursor line is appended as an extra last row, as ScreenText describes.
    screen.push_back(cursorLine(long(terminal_.cursorX()), long(terminal_.cursorY())));
    recording_.snapshots.push_back(
        {std::move(label), recording_.bytes.size(), std::move(screen), backgroundText(terminal_)});
}

std::string PtyHost::describe() const {
    std::string s = "our screen:\n";
    const ScreenText rows = screenText(terminal_);
    for (std::size_t y = 0; y < rows.size(); ++y) s += "  |" + rows[y] + "\n";
    const std::string& bytes = recording_.bytes;
    // Keeps at most the last 400 bytes, e.g. from byte 600 on in a 1000-byte stream.
    const std::size_t tail = bytes.size() > 400 ? bytes.size() - 400 : 0;
    s += "last bytes of the stream: " + visible(std::string_view(bytes).substr(tail)) + "\n";
    return s;
}

} // namespace conformance
