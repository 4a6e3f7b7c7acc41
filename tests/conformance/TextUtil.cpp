/*
 * Text helpers for comparing screens: trimming trailing spaces, showing raw bytes printably,
 * composing UTF-8 to NFC with ICU, and run-length encoding a row's background codes.
 */
#include "conformance/TextUtil.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace conformance {

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string visible(std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // ESC is tested first because it falls below 0x20; other control bytes take caret form,
        // e.g. 0x0D becomes "^M", and bytes from 0x80 up become hex, e.g. 0xC3 becomes "\xC3".
        if (c == 0x1B) {
            s += "ESC";
        } else if (c < 0x20) {
            s += '^';
            s += char(c + 0x40);
        } else if (c == 0x7F) {
            s += "^?";
        } else if (c >= 0x80) {
            s += "\\x";
            s += hex[c >> 4];
            s += hex[c & 15];
        } else {
            s += char(c);
        }
    }
    return s;
}

std::string composed(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // If ICU fails, the input comes back unchanged and is compared as it is.
    if (U_FAILURE(status)) return utf8;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    icu::UnicodeString result = nfc->normalize(text, status);
    if (U_FAILURE(status)) return utf8;
    std::string out;
    result.toUTF8String(out);
    return out;
}

std::string backgroundRuns(const std::vector<std::string>& cells) {
    std::vector<std::pair<std::string, int>> runs;
    for (const std::string& cell : cells) {
        if (!runs.empty() && runs.back().first == cell) {
            ++runs.back().second;
        } else {
            runs.emplace_back(cell, 1);
        }
    }
    // Dropping the final default run turns cells p4, p4, ".", "." into "p4*2", and an all-default
    // row into an empty string.
    if (!runs.empty() && runs.back().first == ".") runs.pop_back();
    std::string row;
    for (const auto& [code, count] : runs)
        row += (row.empty() ? "" : " ") + code + "*" + std::to_string(count);
    return row;
}

} // namespace conformance
