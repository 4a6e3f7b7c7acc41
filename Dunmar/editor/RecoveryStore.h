#pragma once

#include "editor/DiskStamp.h"
#include "platform/JsonText.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Unsaved editor text kept in files of its own, so that an end the user did not choose (SIGTERM
// at logout or shutdown, a crash, the power going) does not take it along. One file per editor
// tab, named by the tab's recovery id: a first line of JSON (the tab's file, how that file looked
// and its title), then the text as UTF-8. Each file is replaced whole, so a record is the old one or the new
// one, never half.
namespace recovery {

// Larger records are not read back: the editor opens nothing larger than 50 MB, and even ISO
// Latin-1 text of that size takes at most twice as many bytes in UTF-8.
inline constexpr qint64 kRecordLimit = 128 * 1024 * 1024;
// More records than this in the folder are not read back, oldest first left out.
inline constexpr int kRecordCountLimit = 64;

struct Record {
    QString id;                  // letters, digits and '-' only: it names the record's file
    std::optional<QString> path; // the file the tab edits, when it has one
    QString name;                // the tab's title
    QString text;
    // How the file looked when the tab last read or wrote it: the version the text was made over,
    // so that a text put back over a file another program changed meanwhile meets the question a
    // live tab would. None when the record does not say (records of earlier versions): then the
    // file counts as changed.
    std::optional<diskstamp::Stamp> disk = std::nullopt;
    // A large text is written whole now and then, and its later changes are appended to a journal
    // beside it (see RecoveryJournal): the journal's name for this version of the record. Reading
    // the record applies the journal that carries it; empty: no journal.
    QString journal = QString();
    // The members of the first line this program does not read (written by a newer or older
    // version), as written: a record written for the same text puts them back beside its own.
    QList<jsontext::Part> keptMembers = {};
    // When this copy of the text was made (read back: when its file, or its journal, was last
    // written); invalid for a record not read from a folder.
    QDateTime madeAt = {};
};

// The folder of the records inside the program's state folder.
QString folderIn(const QString& stateFolder);

// Whether `id` may name a record (1 to 64 letters, digits and '-').
bool isValidId(const QString& id);

// Writes `record` into `folder` (made private, 0700, when missing) as a file only its user may
// read. False, with `error` saying why, when it could not be written in full; an earlier record of
// the same id then stays as it was.
bool write(const QString& folder, const Record& record, QString* error = nullptr);

// The records in `folder`, oldest first, each with its journal's changes applied. Record files that
// are too large, are no regular files, cannot be parsed or hold text that is not UTF-8 are left out
// and left alone (never written over: a new record gets a new id); their names go into
// `unreadable` when it is given.
std::vector<Record> readAll(const QString& folder, QStringList* unreadable = nullptr);

// Removes the record of `id` and its journal; nothing when there is none.
void remove(const QString& folder, const QString& id);

} // namespace recovery
