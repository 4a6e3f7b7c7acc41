#pragma once

#include <QByteArrayView>

namespace utf8 {

// The length of the well-formed UTF-8 sequence that starts at `at` in `bytes`, or 0 when none does
// there: a stray continuation byte, a lead byte that never starts one, an overlong form, a
// surrogate, a code point past U+10FFFF, or a sequence cut short or broken by a byte that cannot
// continue it.
qsizetype sequenceLengthAt(QByteArrayView bytes, qsizetype at);

} // namespace utf8
