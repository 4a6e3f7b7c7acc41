#pragma once

#include "updater/ProcessIdentity.h"

#include <QByteArray>
#include <QString>

// The record of an update's hand-over, beside the install for as long as the hand-over runs: from
// just before the swap until the new copy has come up (or the old version is back). Every start
// honours it: while the process it names runs, nothing beside the install is touched; once that
// process is gone without the new copy's word that it came up, the old version goes back.
inline const QString kHandOverRecordName = QStringLiteral("Dunmar_handover.json");

struct HandOverRecord {
    // The update's own name: its backup is "Dunmar_backup_" and its verdict "Dunmar_verdict_"
    // followed by it.
    QString id;
    QString install; // the install folder's name
    QString fromVersion;
    QString toVersion;
    // The SHA-256 (hexadecimal) of the old version's manifest: tells the old version from the new
    // one wherever either lies.
    QByteArray fromManifest;
    // Where the old version lies for a moment during the swap, below the folder that holds the
    // install; empty when nowhere else than the backup.
    QString staged;
    // The process that sees the hand-over through: the copy that installs, then the watcher.
    ProcessIdentity owner;
};

struct HandOverRecordRead {
    enum class Kind {
        none,
        read,
        unreadable, // there, but not a record this program wrote: nothing is decided from it
    } kind = Kind::none;
    HandOverRecord record;
    bool ownedBySelf = false; // written by this user
    QString problem;          // why it is unreadable
};

QString handOverRecordPath(const QString& installRoot);
QString handOverBackupPath(const QString& installRoot, const QString& id);
QString handOverVerdictPath(const QString& installRoot, const QString& id);
// The id in a backup's name ("Dunmar_backup_<id>"); empty for another name.
QString handOverIdOf(const QString& backupPath);
// The SHA-256 (hexadecimal) of the manifest of the install at `folder`; empty when it has none.
QByteArray manifestDigest(const QString& folder);

HandOverRecordRead readHandOverRecord(const QString& installRoot);
// Written in one step (see installsteps::writeFile).
bool writeHandOverRecord(const QString& installRoot, const HandOverRecord& record, QString* error = nullptr);
// The given update's record goes; another's stays. True when no record of that update is left.
bool removeHandOverRecord(const QString& installRoot, const QString& id);
// `owner` sees the given update through from now on. False when the record is gone or another's.
bool handOverTo(const QString& installRoot, const QString& id, const ProcessIdentity& owner);
