#pragma once

#include <cstddef>
#include <string>

// A scalar's UTF-8 bytes. Callers pass scalars (a decoder's output, a code point of a table):
// surrogates and values past U+10FFFF are not checked for here.

// Writes the bytes of `c` to `out`, which has room for four; returns how many.
inline std::size_t encodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

inline void appendUtf8(std::string& s, char32_t c) {
    char bytes[4];
    s.append(bytes, encodeUtf8(c, bytes));
}
