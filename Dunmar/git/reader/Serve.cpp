/*
 * Reads requests from descriptor 0 through a 4096-byte buffer, passes each to `answer`, and sends
 * back what it wrote as one length-prefixed field on descriptor 1. Each answer is built in a
 * memory stream first, so an answer that fails part way sends nothing at all. The return value
 * tells why the loop stopped: 0 when no command field can be read, 6 when folder or path is
 * missing or malformed, 7 without a memory stream, 5 when the answer was not whole or not sent.
 */
#include "Serve.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

// A folder or path is at most a few kilobytes; a request longer than this is not the program's.
constexpr size_t kMaxFieldBytes = 64 * 1024;

class Input {
public:
    // The next field, or nothing at the end of input or at one that is not well formed.
    std::optional<std::string> field() {
        std::string digits;
        for (;;) {
            const std::optional<char> c = byte();
            if (!c) return std::nullopt;
            if (*c == ':') break;
            // At most six digits are taken, so a length can reach 999999 here before
            // kMaxFieldBytes is checked.
            if (*c < '0' || *c > '9' || digits.size() >= 6) return std::nullopt;
            digits += *c;
        }
        // A bare ":" has no length and counts as malformed.
        if (digits.empty()) return std::nullopt;
        const size_t length = std::strtoul(digits.c_str(), nullptr, 10);
        if (length > kMaxFieldBytes) return std::nullopt;
        std::string bytes;
        bytes.reserve(length);
        while (bytes.size() < length) {
            const std::optional<char> c = byte();
            if (!c) return std::nullopt;
            bytes += *c;
        }
        return bytes;
    }

private:
    std::optional<char> byte() {
        if (at_ == size_) {
            ssize_t got;
            do got = ::read(0, buffer_, sizeof buffer_);
            while (got < 0 && errno == EINTR);
            // An error other than EINTR ends input the same way as end of file does.
            if (got <= 0) return std::nullopt;
            at_ = 0;
            size_ = static_cast<size_t>(got);
        }
        return buffer_[at_++];
    }

    char buffer_[4096];
    size_t at_ = 0;
    size_t size_ = 0;
};

bool writeAll(const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(1, bytes, size);
        // A write cut by a signal is tried again.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

} // namespace

int serve(const std::function<void(readerrecords::Writer&, const Request&)>& answer) {
    Input input;
    for (;;) {
        Request request;
        std::optional<std::string> command = input.field();
        if (!command) return 0;
        std::optional<std::string> folder = input.field();
        // The path is read only when a folder was read, so either one missing leaves `path` empty.
        std::optional<std::string> path = folder ? input.field() : std::nullopt;
        if (!path) return 6;
        request = {std::move(*command), std::move(*folder), std::move(*path)};
        // The whole answer is made in memory first: its length goes before it.
        char* bytes = nullptr;
        size_t size = 0;
        std::FILE* memory = ::open_memstream(&bytes, &size);
        if (!memory) return 7;
        bool whole = false;
        {
            readerrecords::Writer out(memory);
            answer(out, request);
            whole = out.finish();
        }
        std::fclose(memory);
        const std::string length = std::to_string(size) + ':';
        // A Writer that failed sends nothing, not even the length, and the loop stops.
        const bool sent = whole && writeAll(length.data(), length.size()) && writeAll(bytes, size);
        std::free(bytes);
        if (!sent) return 5;
    }
}
