/*
 * Every field goes through field(), where any short write sets failed_ for good; finish() reports
 * such a failure from any earlier field, after writing "end" and flushing.
 */
#include "Records.h"

namespace readerrecords {

Writer::Writer(std::FILE* out) : out_(out) {
    record(kName, kVersion);
}

void Writer::field(std::string_view bytes) {
    const std::string length = std::to_string(bytes.size()) + ':';
    if (std::fwrite(length.data(), 1, length.size(), out_) != length.size()) failed_ = true;
    // An empty field is written as "0:" alone, with no second write.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) failed_ = true;
}

bool Writer::finish() {
    field("end");
    return std::fflush(out_) == 0 && !failed_;
}

} // namespace readerrecords
