#include "platform/NativePath.h"

#include "platform/Utf8Sequence.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace nativepath {

namespace {

constexpr char16_t kFirstKeptByte = 0xDC80; // the surrogate of byte 0x80; 0xFF is 0xDCFF
constexpr char16_t kLastKeptByte = 0xDCFF;

// A kept byte is a lone surrogate in that range. The second half of a surrogate pair can take the
// same value (U+1F4A9 is D83D DCA9), and is then part of a character, not a byte.
bool isKeptByteAt(QStringView path, qsizetype at) {
    const char16_t unit = path[at].unicode();
    if (unit < kFirstKeptByte || unit > kLastKeptByte) return false;
    return at == 0 || !path[at - 1].isHighSurrogate();
}

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

int hexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

QString decode(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    qsizetype run = 0; // the start of the well-formed run not yet appended
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = utf8::sequenceLengthAt(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        text += QString::fromUtf8(bytes.sliced(run, at - run));
        // Every byte below 0x80 starts a sequence, so what lands here is 0x80 and above.
        text += QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[at])));
        run = ++at;
    }
    text += QString::fromUtf8(bytes.sliced(run));
    return text;
}

QByteArray encode(const QString& path) {
    if (isPlainText(path)) return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size() * 3);
    qsizetype run = 0;
    for (qsizetype at = 0; at < path.size(); ++at) {
        if (!isKeptByteAt(path, at)) continue;
        bytes += QStringView(path).sliced(run, at - run).toUtf8();
        bytes += char(path.at(at).unicode() - 0xDC00);
        run = at + 1;
    }
    bytes += QStringView(path).sliced(run).toUtf8();
    return bytes;
}

bool isPlainText(const QString& path) {
    for (qsizetype at = 0; at < path.size(); ++at)
        if (isKeptByteAt(path, at)) return false;
    return true;
}

QString lossyText(const QString& path) {
    // Read as every UTF-8 reader of this program reads bytes (QFile::decodeName among them), so
    // that the text matches what an earlier version made of the same name.
    if (isPlainText(path)) return path;
    return QString::fromUtf8(encode(path));
}

QString toEscapedBytes(const QString& path) {
    static const char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = encode(path);
    QString escaped;
    escaped.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (isUnreserved(c)) {
            escaped += QLatin1Char(c);
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        escaped += QLatin1Char('%');
        escaped += QLatin1Char(digits[byte >> 4]);
        escaped += QLatin1Char(digits[byte & 0xF]);
    }
    return escaped;
}

std::optional<QString> fromEscapedBytes(const QString& escaped) {
    QByteArray bytes;
    bytes.reserve(escaped.size());
    for (qsizetype at = 0; at < escaped.size(); ++at) {
        const char16_t c = escaped.at(at).unicode();
        if (c == '%') {
            if (at + 2 >= escaped.size()) return std::nullopt;
            const int high = hexValue(escaped.at(at + 1).unicode());
            const int low = hexValue(escaped.at(at + 2).unicode());
            if (high < 0 || low < 0) return std::nullopt;
            bytes += char(high * 16 + low);
            at += 2;
        } else if (c < 0x80 && isUnreserved(char(c))) {
            bytes += char(c);
        } else {
            return std::nullopt;
        }
    }
    // A file name holds no NUL byte; a path that does would be cut short where it is used.
    if (bytes.isEmpty() || bytes.contains('\0')) return std::nullopt;
    return decode(bytes);
}

bool isDirectory(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray bytes = encode(path);
    if (bytes.contains('\0')) return false;
    struct stat info {};
    return ::stat(bytes.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QStringList subfolders(const QString& path, qsizetype limit) {
    QStringList folders;
    const QByteArray bytes = encode(path);
    if (bytes.isEmpty() || bytes.contains('\0')) return folders;
    DIR* dir = ::opendir(bytes.constData());
    if (!dir) return folders;
    while (folders.size() < limit) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..") continue;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems do not say: asked of the entry itself, a link not followed.
            struct stat info {};
            folder = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISDIR(info.st_mode);
        }
        if (folder) folders << path + QLatin1Char('/') + decode(name);
    }
    ::closedir(dir);
    return folders;
}

} // namespace nativepath
