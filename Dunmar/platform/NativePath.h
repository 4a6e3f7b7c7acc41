#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

// File names as the file system holds them: bytes, most often UTF-8 but not always. A name
// becomes text without losing a byte: well-formed UTF-8 decodes as usual, and each byte that is
// not part of it becomes one lone surrogate U+DC80..U+DCFF, which turns back into that byte when
// the name is used. A plain UTF-8 name is therefore the text it always was. QFile::encodeName
// would turn those surrogates into U+FFFD's bytes and miss the folder; whatever acts on such a
// name (enters it, looks at it, hands it to a child) goes through encode().
namespace nativepath {

QString decode(QByteArrayView bytes);
QByteArray encode(const QString& path);

// Whether the text names its bytes without any byte kept as a surrogate.
bool isPlainText(const QString& path);
// The text with the kept bytes shown as U+FFFD, as a UTF-8 reader shows them: what the name
// reads as, and what a store that holds only well-formed text keeps.
QString lossyText(const QString& path);

// The name's bytes in a form any text store keeps: percent escapes for every byte that is not an
// unreserved ASCII character, and back. Reading refuses anything but that form, and empty text.
QString toEscapedBytes(const QString& path);
std::optional<QString> fromEscapedBytes(const QString& escaped);

// Whether the path names a directory, looked up by its bytes.
bool isDirectory(const QString& path);

// The folders directly in the folder `path` (symbolic links left out), each named by its bytes, at
// most `limit` of them.
QStringList subfolders(const QString& path, qsizetype limit);

} // namespace nativepath
