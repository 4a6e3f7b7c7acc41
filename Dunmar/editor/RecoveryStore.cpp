#include "editor/RecoveryStore.h"

#include "editor/RecoveryJournal.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"
#include "platform/StoredRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace recovery {
namespace {

const QString kSuffix = QStringLiteral(".recovery");

QString fileOf(const QString& folder, const QString& id) {
    return QDir(folder).filePath(id + kSuffix);
}

// The numbers are strings: nanosecond times and inode numbers do not fit a JSON number's 53 bits.
QJsonObject diskToJson(const diskstamp::Stamp& stamp) {
    const auto number = [](auto value) { return QString::number(value); };
    return {{QStringLiteral("size"), number(stamp.size)},
            {QStringLiteral("mtimeNs"), number(stamp.mtimeNs)},
            {QStringLiteral("ctimeNs"), number(stamp.ctimeNs)},
            {QStringLiteral("inode"), number(stamp.inode)},
            {QStringLiteral("takenNs"), number(stamp.takenNs)},
            {QStringLiteral("sha256"), QString::fromLatin1(stamp.digest.toHex())}};
}

// Any field missing or unreadable makes the whole stamp unknown: a guess could hide a change.
std::optional<diskstamp::Stamp> diskFromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    bool ok = true;
    const auto integer = [&](const char* key) {
        bool read = false;
        const qint64 n = object.value(QLatin1String(key)).toString().toLongLong(&read);
        ok = ok && read;
        return n;
    };
    diskstamp::Stamp stamp;
    stamp.size = integer("size");
    stamp.mtimeNs = integer("mtimeNs");
    stamp.ctimeNs = integer("ctimeNs");
    bool inodeRead = false;
    stamp.inode = object.value(QStringLiteral("inode")).toString().toULongLong(&inodeRead);
    stamp.takenNs = integer("takenNs");
    const QString digest = object.value(QStringLiteral("sha256")).toString();
    stamp.digest = QByteArray::fromHex(digest.toLatin1());
    if (!ok || !inodeRead || stamp.size < 0 || stamp.digest.size() != 32) return std::nullopt;
    return stamp;
}

// The members of the first line this version reads, with their types.
const QList<RecordField>& headFields() {
    static const QList<RecordField> fields{
        {QStringLiteral("name"), QJsonValue::String},
        {QStringLiteral("path"), QJsonValue::String},
        {QStringLiteral("disk"), QJsonValue::Object},
        {QStringLiteral("journal"), QJsonValue::String},
    };
    return fields;
}

std::optional<Record> parse(const QString& id, const QByteArray& bytes) {
    const qsizetype newline = bytes.indexOf('\n');
    if (newline < 0) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument head = QJsonDocument::fromJson(bytes.left(newline), &error);
    if (error.error != QJsonParseError::NoError || !head.isObject()) return std::nullopt;
    const QJsonObject object = head.object();
    Record record;
    record.id = id;
    if (const QJsonValue path = object.value(QStringLiteral("path"));
        path.isString() && !path.toString().isEmpty())
        record.path = path.toString();
    record.name = object.value(QStringLiteral("name")).toString();
    if (record.path) record.disk = diskFromJson(object.value(QStringLiteral("disk")));
    record.journal = object.value(QStringLiteral("journal")).toString();
    record.keptMembers = storedrecords::notUnderstood(QByteArrayView(bytes).first(newline), headFields());
    // Text that is not UTF-8 would come back with replacement characters and be written so at
    // the next keep: such a record is left as it is.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    record.text = decoder.decode(QByteArrayView(bytes).sliced(newline + 1));
    if (decoder.hasError()) return std::nullopt;
    return record;
}

} // namespace

QString folderIn(const QString& stateFolder) {
    return QDir(stateFolder).filePath(QStringLiteral("recovery"));
}

bool isValidId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

bool write(const QString& folder, const Record& record, QString* error) {
    if (!isValidId(record.id)) {
        if (error) *error = QStringLiteral("invalid record id");
        return false;
    }
    if (!privatefolder::ensure(folder, error)) return false;
    QJsonObject head{{QStringLiteral("name"), record.name}};
    if (record.path) head.insert(QStringLiteral("path"), *record.path);
    if (record.path && record.disk) head.insert(QStringLiteral("disk"), diskToJson(*record.disk));
    if (!record.journal.isEmpty()) head.insert(QStringLiteral("journal"), record.journal);
    // Kept members were read from a first line, so they hold no line break of their own.
    QByteArray bytes =
        storedrecords::withMembers(QJsonDocument(head).toJson(QJsonDocument::Compact), record.keptMembers);
    bytes += '\n';
    bytes += record.text.toUtf8();
    return atomicfile::write(fileOf(folder, record.id), bytes, error,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::vector<Record> readAll(const QString& folder, QStringList* unreadable) {
    // FIFOs, sockets and folders by a record's name too: they are not read, and named like any
    // record that does not read.
    QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*") + kSuffix},
        QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Time);
    // Newest first from the listing; the newest ones are kept when there are too many.
    if (files.size() > kRecordCountLimit) files.resize(kRecordCountLimit);
    std::reverse(files.begin(), files.end());
    std::vector<Record> records;
    for (const QFileInfo& file : files) {
        const QString id = file.fileName().chopped(kSuffix.size());
        if (!isValidId(id)) continue;
        const std::optional<QByteArray> bytes = regularfile::read(file.filePath(), nullptr, kRecordLimit);
        std::optional<Record> record = bytes ? parse(id, *bytes) : std::nullopt;
        if (!record) {
            if (unreadable) unreadable->append(file.fileName());
            continue;
        }
        record->madeAt = file.lastModified();
        // The changes after the whole text are as late as the copy goes.
        if (!record->journal.isEmpty() && applyJournal(folder, *record))
            record->madeAt =
                std::max(record->madeAt,
                         QFileInfo(QDir(folder).filePath(id + QStringLiteral(".journal"))).lastModified());
        records.push_back(std::move(*record));
    }
    return records;
}

void remove(const QString& folder, const QString& id) {
    if (!isValidId(id)) return;
    QFile::remove(fileOf(folder, id));
    removeJournal(folder, id);
}

} // namespace recovery
