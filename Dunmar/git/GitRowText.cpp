#include "git/GitRowText.h"

#include "git/GitPanelStyle.h"

namespace {

// Characters that break a line or change the direction of what follows.
bool movesText(char32_t c) {
    return c == 0x061C || c == 0x2028 || c == 0x2029 || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString octalOf(const QString& character) {
    QString out;
    for (const char byte : character.toUtf8())
        out += QStringLiteral("\\%1").arg(static_cast<unsigned char>(byte), 3, 8, QLatin1Char('0'));
    return out;
}

} // namespace

QString displayPath(const QString& path) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const bool pair = path[i].isHighSurrogate() && i + 1 < path.size() && path[i + 1].isLowSurrogate();
        const QString character = path.mid(i, pair ? 2 : 1);
        if (pair) ++i;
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
        if (named) {
            out += QLatin1String(named);
            quoted = true;
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || movesText(c)) {
            out += octalOf(character);
            quoted = true;
        } else {
            out += character;
        }
    }
    return quoted ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

QString namesForMessage(const QStringList& paths, int max) {
    QStringList shown;
    for (const QString& path : paths.mid(0, max)) shown << displayPath(path);
    QString text = shown.join(QStringLiteral(", "));
    if (paths.size() > max) text += QStringLiteral(", …");
    return text;
}

StyledText fileRowText(const GitFileEntry& entry) {
    const GitStatusTagStyle style = statusTagStyle(statusTag(entry.x, entry.y));
    const QString name = displayPath(entry.path);
    const QFont nameFont = gitstyle::monoFont(10);
    return {{style.text, gitstyle::monoFont(8, QFont::Bold), style.tagColor},
            {QStringLiteral("  ") + name, nameFont, style.nameColor}};
}

QString plainText(const StyledText& text) {
    QString plain;
    for (const StyledRun& run : text) plain += run.text;
    return plain;
}
