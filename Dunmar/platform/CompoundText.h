#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// Text in X11's Compound Text (the COMPOUND_TEXT form older programs put on the clipboard): ISO
// 2022 with the character sets X names, switched by escape sequences within the text. It is read
// by Xlib's own conversion, which knows every set X writes (the ISO 8859 halves, the CJK sets of
// two bytes, and the segments of UTF-8 it falls back to), so that it reads back exactly what an
// Xlib program wrote.
namespace compoundtext {

// The text `bytes` hold; none when it cannot be read whole (no X11 display to convert with, or
// characters Xlib cannot convert): a text read in part is not a text.
std::optional<QString> decode(QByteArrayView bytes);

} // namespace compoundtext
