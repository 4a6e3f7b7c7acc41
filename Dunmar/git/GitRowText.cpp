/*
 * Turns changed-file entries into the text of the git panel's rows and messages. Both displayPath
 * overloads pass a path one character at a time to characterShown, which returns the escape git
 * would print and raises a shared flag. Only after the last character does that flag decide
 * whether the whole path goes in double quotes. fileRowText joins tag, name and reason as styled
 * runs, and plainText flattens them again.
 */
#include "git/GitRowText.h"

#include "git/GitPanelStyle.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Utf8Sequence.h"

namespace {

// Characters that break a line or change the direction of what follows.
bool movesText(char32_t c) {
    return c == 0x061C || c == 0x2028 || c == 0x2029 || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString octalOf(const QByteArray& bytes) {
    QString out;
    for (const char byte : bytes)
        out += QStringLiteral("\\%1").arg(static_cast<unsigned char>(byte), 3, 8, QLatin1Char('0'));
    return out;
}

// One character as git shows it in a path: `quoted` is set when it needs an escape.
QString characterShown(const QString& character, bool& quoted) {
    const char32_t c = character.toUcs4().value(0);
    const char* named = nullptr;
    switch (c) {
    case '\a':
        named = "\\a";
        break;
    case '\b':
        named = "\\b";
        break;
    case '\t':
        named = "\\t";
        break;
    case '\n':
        named = "\\n";
        break;
    case '\v':
        named = "\\v";
        break;
    case '\f':
        named = "\\f";
        break;
    case '\r':
        named = "\\r";
        break;
    case '"':
        named = "\\\"";
        break;
    case '\\':
        named = "\\\\";
        break;
    default:
        break;
    }
    // Named escapes win over octal, so a tab shows as \t and not as \011.
    if (named) {
        quoted = true;
        return QLatin1String(named);
    }
    // C0 controls, DEL, C1 controls and the text-moving characters become the octal of each UTF-8
    // byte they take; other characters, non-ASCII letters included, pass unchanged.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || movesText(c)) {
        quoted = true;
        return octalOf(character.toUtf8());
    }
    return character;
}

} // namespace

QString displayPath(const QString& path) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < path.size(); ++i) {
        // A surrogate pair is passed as one character so a code point above U+FFFF is judged
        // whole; a lone surrogate goes alone.
        const bool pair = path[i].isHighSurrogate() && i + 1 < path.size() && path[i + 1].isLowSurrogate();
        out += characterShown(path.mid(i, pair ? 2 : 1), quoted);
        if (pair) ++i;
    }
    // One escaped character quotes the whole path: a name of a, tab, b becomes "a\tb" with its
    // quotes.
    return quoted ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

QString displayPath(const QByteArray& path) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < path.size();) {
        const qsizetype length = utf8::sequenceLengthAt(path, i);
        if (length == 0) {
            // A byte that is not part of a character is shown as git shows it, in octal.
            out += octalOf(path.mid(i, 1));
            quoted = true;
            ++i;
            continue;
        }
        out += characterShown(QString::fromUtf8(path.mid(i, length)), quoted);
        i += length;
    }
    return quoted ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

QString namesForMessage(const QList<QByteArray>& paths, int max) {
    QStringList shown;
    for (const QByteArray& path : paths.mid(0, max)) shown << displayPath(path);
    QString text = shown.join(QStringLiteral(", "));
    // Only the first `max` paths are named: seven paths with max 5 give five names and ", …";
    // exactly five give no ellipsis.
    if (paths.size() > max) text += QStringLiteral(", …");
    return text;
}

QString unknownText(GitUnknown why) {
    switch (why) {
    case GitUnknown::filter:
        return qs(Loc::gitUnknownFilter());
    case GitUnknown::encoding:
        return qs(Loc::gitUnknownEncoding());
    case GitUnknown::size:
        return qs(Loc::gitUnknownSize());
    case GitUnknown::notAFile:
        return qs(Loc::gitUnknownNotAFile());
    case GitUnknown::unreadable:
        break;
    }
    // `unreadable` leaves the switch for this return, which also serves any value outside the
    // enum.
    return qs(Loc::gitUnknownUnreadable());
}

QString entryName(const GitFileEntry& entry) {
    if (entry.origPath.isEmpty()) return displayPath(entry.path);
    return displayPath(entry.origPath) + QStringLiteral(" → ") + displayPath(entry.path);
}

StyledText fileRowText(const GitFileEntry& entry) {
    const GitStatusTagStyle style = statusTagStyle(statusTag(entry));
    const QFont nameFont = gitstyle::monoFont(10);
    StyledText text{{style.text, gitstyle::monoFont(8, QFont::Bold), style.tagColor},
                    {QStringLiteral("  ") + entryName(entry), nameFont, style.nameColor}};
    if (entry.unknown)
        text.push_back({QStringLiteral("  ") + unknownText(*entry.unknown), nameFont, UiRole::secondaryText});
    return text;
}

QString plainText(const StyledText& text) {
    QString plain;
    for (const StyledRun& run : text) plain += run.text;
    return plain;
}
