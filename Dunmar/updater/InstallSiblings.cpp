#include "updater/InstallSiblings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

const SiblingKindName kKinds[] = {
    {SiblingKind::record, kHandOverRecordPrefix, false}, {SiblingKind::extract, kExtractPrefix, true},
    {SiblingKind::backup, kBackupPrefix, true},          {SiblingKind::verdict, kVerdictPrefix, false},
    {SiblingKind::discard, kDiscardPrefix, false},       {SiblingKind::rollback, kRollbackPrefix, true},
};

const QString& prefixOf(SiblingKind kind) {
    for (const SiblingKindName& entry : kKinds)
        if (entry.kind == kind) return entry.prefix;
    return kDiscardPrefix;
}

// The longest install name carried whole. The longest sibling then has about 150 bytes, well within
// the 255 of a name on the file systems in use.
constexpr qsizetype kMaxTagChars = 96;
// A longer one keeps this much of its start, for the reader, and a digest of all of it.
constexpr qsizetype kShortenedTagChars = 64;

bool keptAsItIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

} // namespace

std::span<const SiblingKindName> siblingKinds() {
    return kKinds;
}

bool isPlainSiblingId(const QString& id) {
    if (id.isEmpty() || id.size() > 64) return false;
    for (const QChar c : id)
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'-')) return false;
    return true;
}

QString InstallSiblings::tagOf(const QByteArray& folderName) {
    QString tag;
    for (const char c : folderName) {
        if (keptAsItIs(c))
            tag += QLatin1Char(c);
        else
            tag += QStringLiteral("%%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    if (tag.size() <= kMaxTagChars) return tag;
    // Cut before an escape, never through one; "~" is never kept as it is, so a shortened name
    // is never the whole name of another install.
    qsizetype cut = kShortenedTagChars;
    if (tag.at(cut - 1) == u'%')
        cut -= 1;
    else if (tag.at(cut - 2) == u'%')
        cut -= 2;
    const QByteArray digest =
        QCryptographicHash::hash(folderName, QCryptographicHash::Sha256).toHex().left(16);
    return tag.left(cut) + u'~' + QString::fromLatin1(digest);
}

InstallSiblings::InstallSiblings(const QString& installRoot)
    : root_(QDir::cleanPath(QFileInfo(installRoot).absoluteFilePath())),
      parent_(QFileInfo(root_).absolutePath()), tag_(tagOf(QFile::encodeName(QFileInfo(root_).fileName()))) {}

QString InstallSiblings::path(const SiblingName& name) const {
    if (name.kind == SiblingKind::record)
        return parent_ + u'/' +
               (name.shared ? kSharedHandOverRecordName
                            : kHandOverRecordPrefix + tag_ + kHandOverRecordSuffix);
    const QString& prefix = prefixOf(name.kind);
    return parent_ + u'/' + (name.shared ? prefix + name.id : prefix + tag_ + u'_' + name.id);
}

QString InstallSiblings::fresh(SiblingKind kind) const {
    return path(kind, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

std::optional<SiblingName> InstallSiblings::classify(const QString& fileName) const {
    if (fileName == kHandOverRecordPrefix + tag_ + kHandOverRecordSuffix)
        return SiblingName{SiblingKind::record, {}, false};
    if (fileName == kSharedHandOverRecordName) return SiblingName{SiblingKind::record, {}, true};
    for (const SiblingKindName& entry : kKinds) {
        if (entry.kind == SiblingKind::record || !fileName.startsWith(entry.prefix)) continue;
        const QString rest = fileName.mid(entry.prefix.size());
        // Earlier versions put the id right after the prefix; an id never holds a "_".
        if (isPlainSiblingId(rest)) return SiblingName{entry.kind, rest, true};
        const QString own = tag_ + u'_';
        if (rest.startsWith(own) && isPlainSiblingId(rest.mid(own.size())))
            return SiblingName{entry.kind, rest.mid(own.size()), false};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SiblingName> InstallSiblings::classifyPath(const QString& path) const {
    const QFileInfo info(path);
    if (!info.isAbsolute() || QDir::cleanPath(info.absolutePath()) != parent_) return std::nullopt;
    return classify(info.fileName());
}

bool InstallSiblings::isAnySibling(const QString& fileName) {
    if (fileName == kSharedHandOverRecordName) return true;
    for (const SiblingKindName& entry : kKinds)
        if (fileName.startsWith(entry.prefix)) return true;
    return false;
}
