/*
 * Keeps one small JSON note, recovery-lost.json, in a given folder: writeLostNote makes the folder
 * private if needed and writes the names, error and folder as one compact object through
 * atomicfile::write, readable and writable by the owner only. readLostNote reads it back within
 * kNoteLimit, and removeLostNote deletes it.
 */
#include "editor/RecoveryLostNote.h"

#include "platform/AtomicFile.h"
#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace recovery {
namespace {
// Names and a message: anything larger was not written by us.
constexpr qint64 kNoteLimit = 64 * 1024;
} // namespace

QString lostNotePath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("recovery-lost.json"));
}

bool writeLostNote(const QString& folder, const LostNote& note) {
    // When the folder cannot be made, nothing is written and the caller gets false.
    if (!privatefolder::ensure(folder)) return false;
    const QJsonObject object{{QStringLiteral("names"), QJsonArray::fromStringList(note.names)},
                             {QStringLiteral("error"), note.error},
                             {QStringLiteral("folder"), note.folder}};
    return atomicfile::write(lostNotePath(folder), QJsonDocument(object).toJson(QJsonDocument::Compact),
                             nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<LostNote> readLostNote(const QString& folder) {
    // A missing file, or one regularfile::read refuses under the kNoteLimit cap, means no note.
    const std::optional<QByteArray> bytes = regularfile::read(lostNotePath(folder), nullptr, kNoteLimit);
    if (!bytes) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    LostNote note;
    // A non-string entry in "names" is skipped rather than failing the note, and a missing "error"
    // or "folder" reads as an empty string.
    for (const QJsonValue& name : object.value(QStringLiteral("names")).toArray())
        if (name.isString()) note.names << name.toString();
    note.error = object.value(QStringLiteral("error")).toString();
    note.folder = object.value(QStringLiteral("folder")).toString();
    return note;
}

void removeLostNote(const QString& folder) {
    QFile::remove(lostNotePath(folder));
}

} // namespace recovery
