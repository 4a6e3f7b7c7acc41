/*
 * Checks one UTF-8 sequence from its lead byte, which fixes the length and the range of the second
 * byte; the bytes after that must be continuation bytes (10xxxxxx). `at` must lie inside `bytes`,
 * because its byte is read before any check.
 */
#include "platform/Utf8Sequence.h"

namespace utf8 {

qsizetype sequenceLengthAt(QByteArrayView bytes, qsizetype at) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range the second byte may take
    // 0xC0 and 0xC1 fall to the else branch, since they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    // For example, E0 80 80 gives length 3 and low 0xA0; the second byte 0x80 lies below low, so
    // the answer is 0.
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (qsizetype k = 2; k < length; ++k)
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace utf8
