#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// How the reader answers: a stream of fields, each its length in decimal, a colon and its bytes, so
// that a file name may hold any byte. A record is a tag field followed by as many fields as the tag
// has; the stream begins with the reader's name and the version of this format and ends with the
// tag "end", so that an answer cut short is never taken for a whole one.
namespace readerrecords {

inline constexpr std::string_view kName = "dunmar-gitread";
inline constexpr std::string_view kVersion = "2";

class Writer {
public:
    explicit Writer(std::FILE* out);
    void field(std::string_view bytes);
    template <typename... Fields> void record(std::string_view tag, const Fields&... fields) {
        field(tag);
        (field(std::string_view(fields)), ...);
    }
    // Writes "end" and flushes; false when the output could not take it all.
    bool finish();

private:
    std::FILE* out_ = nullptr;
    bool failed_ = false;
};

} // namespace readerrecords
