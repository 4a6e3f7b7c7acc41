/*
 * Decides whether a path may be opened as text, and converts between a file's bytes and the
 * editor's text with "\n" breaks. refusalReason checks size, file kind and a zero byte near the
 * start. decode picks UTF-8 (with or without BOM) or falls back to Latin-1, records the first
 * break and any per-line mix, then turns every break into "\n". encode spells the text back
 * through the same FileFormat, so withPastedBreaks must adjust that format after a paste.
 * reinterpretAsUtf8 rereads Latin-1 text byte by byte as UTF-8.
 */
#include "editor/TextFileCheck.h"

#include "editor/DiskStamp.h"
#include "localisation/Loc.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace textfile {

std::optional<LocText> refusalReason(const QString& path) {
    const QFileInfo info(path);
    const std::string name = info.fileName().toStdString();
    if (info.exists() && info.size() > kOpenLimit) {
        // Shown in MiB with one decimal: 60817408 bytes / 1048576 gives "58.0".
        const std::string size = QString::asprintf("%.1f", double(info.size()) / 1048576.0).toStdString();
        return LocText([name, size] { return Loc::editorFileTooBig(name, size); });
    }
    // A FIFO would block the open until a writer came, and a device never ends: only regular files
    // go into an editor.
    if (info.exists() && !info.isFile()) return LocText([name] { return Loc::editorNotRegularFile(name); });
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // At most kBinaryProbeBytes are read; a shorter file is probed whole.
    if (file.read(kBinaryProbeBytes).contains('\0')) {
        return LocText([name] { return Loc::editorBinaryFile(name); });
    }
    return std::nullopt;
}

LocText grewPastLimitReason(const QString& fileName) {
    return [name = fileName.toStdString()] { return Loc::editorGrewPastLimit(name); };
}

namespace {

LineEnding firstLineEnding(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only the first break found decides; a text with no break counts as LF.
        if (text[i] == u'\n') return LineEnding::lf;
        // A CR that ends the text has nothing after it, so it reads as a lone CR.
        if (text[i] == u'\r')
            return i + 1 < text.size() && text[i + 1] == u'\n' ? LineEnding::crlf : LineEnding::cr;
    }
    return LineEnding::lf;
}

} // namespace

Decoded decode(const QByteArray& bytes) {
    Decoded out;
    out.digest = diskstamp::digestOf(bytes);
    static const QByteArray kBom("\xEF\xBB\xBF");
    const bool bom = bytes.startsWith(kBom);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The BOM is skipped before decoding but remembered in the encoding, so encode can prepend it
    // again.
    out.text = utf8.decode(bom ? QByteArrayView(bytes).sliced(kBom.size()) : QByteArrayView(bytes));
    // One invalid sequence drops the whole UTF-8 result; Latin-1 then decodes every byte, BOM
    // included, one character each.
    if (utf8.hasError()) {
        out.text = QString::fromLatin1(bytes);
        out.latin1 = true;
        out.format.encoding = Encoding::latin1;
    } else {
        out.format.encoding = bom ? Encoding::utf8Bom : Encoding::utf8;
    }
    out.format.lineEnding = firstLineEnding(out.text);
    // The mix is read while the text still holds CRs. CRLF is replaced first, or it would become
    // two breaks: "a\r\nb\rc" becomes "a\nb\rc", then "a\nb\nc".
    if (out.text.contains(u'\r')) {
        out.format.mixedBreaks = lineendings::mixedBreaksOf(out.text);
        out.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        out.text.replace(u'\r', u'\n');
    }
    return out;
}

FileFormat withPastedBreaks(const QString& text, FileFormat format, int firstLine,
                            const std::vector<bool>& loneCarriageReturns) {
    // Without a lone CR among the pasted breaks, the format already writes them the file's way.
    if (std::none_of(loneCarriageReturns.begin(), loneCarriageReturns.end(), [](bool lone) { return lone; }))
        return format;
    // Each line's break as a save would write it now, then the pasted ones that were lone CRs.
    static const lineendings::Lines noLines;
    std::shared_ptr<const lineendings::Lines> written;
    // With no per-line record, an empty table is passed, so every line takes format.lineEnding;
    // written returns the breaks spell used.
    lineendings::spell(text, format.mixedBreaks ? *format.mixedBreaks : noLines,
                       lineendings::Break(format.lineEnding), &written);
    // Copied because written points to a const table.
    auto lines = std::make_shared<lineendings::Lines>(*written);
    for (std::size_t j = 0; j < loneCarriageReturns.size(); ++j) {
        const std::size_t line = std::size_t(std::max(firstLine, 0)) + j;
        if (loneCarriageReturns[j] && line < lines->breaks.size())
            lines->breaks[line] = lineendings::Break::cr;
    }
    format.mixedBreaks = std::move(lines);
    return format;
}

bool canHold(const QString& text, Encoding encoding) {
    if (encoding != Encoding::latin1) return true;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 256; });
}

std::optional<QByteArray> encode(const QString& text, FileFormat& format) {
    if (!canHold(text, format.encoding)) return std::nullopt;
    QString spelled;
    if (format.mixedBreaks) {
        std::shared_ptr<const lineendings::Lines> written;
        spelled =
            lineendings::spell(text, *format.mixedBreaks, lineendings::Break(format.lineEnding), &written);
        format.mixedBreaks = std::move(written);
    } else {
        spelled = text;
        // Without a per-line record, every "\n" gets the one line ending; LF needs no change.
        if (format.lineEnding == LineEnding::crlf)
            spelled.replace(u'\n', QStringLiteral("\r\n"));
        else if (format.lineEnding == LineEnding::cr)
            spelled.replace(u'\n', u'\r');
    }
    if (format.encoding == Encoding::latin1) return spelled.toLatin1();
    QByteArray out = spelled.toUtf8();
    if (format.encoding == Encoding::utf8Bom) out.prepend("\xEF\xBB\xBF");
    return out;
}

QString reinterpretAsUtf8(const QString& latin1Text) {
    QByteArray bytes;
    bytes.reserve(latin1Text.size());
    // Characters under 256 are the file's own bytes; a surrogate pair or other character typed
    // later adds its UTF-8 bytes.
    for (qsizetype i = 0; i < latin1Text.size(); ++i) {
        const QChar c = latin1Text[i];
        if (c.unicode() < 256) {
            bytes += char(c.unicode());
        } else if (c.isHighSurrogate() && i + 1 < latin1Text.size() && latin1Text[i + 1].isLowSurrogate()) {
            bytes += QStringView(latin1Text).mid(i, 2).toUtf8();
            ++i;
        } else {
            bytes += QString(c).toUtf8();
        }
    }
    // Valid sequences decode; each byte of an invalid one stands for its Latin-1 character.
    QString out;
    out.reserve(bytes.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype i = 0;
    while (i < bytes.size()) {
        const uchar lead = uchar(bytes[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so C3 A9 is read as two bytes and
        // decodes to é. Continuation and invalid leads give 0.
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        // A sequence cut short by the end of the bytes is kept byte by byte.
        if (length > 1 && i + length <= bytes.size()) {
            const QString one = utf8.decode(QByteArrayView(bytes).sliced(i, length));
            if (!utf8.hasError()) {
                out += one;
                i += length;
                continue;
            }
            // Only the lead byte is emitted after a failure; the bytes after it are tried again
            // from the next position.
            utf8.resetState();
        }
        out += QChar(lead);
        ++i;
    }
    return out;
}

} // namespace textfile
