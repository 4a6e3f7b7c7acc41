#pragma once

#include "updater/InstallSiblings.h"
#include "updater/ProcessIdentity.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The record of an update's hand-over, beside the install for as long as the hand-over runs: from
// just before the swap until the new copy has come up (or the old version is back). Every start
// honours it: while the process it names runs, nothing beside the install is touched; once that
// process is gone without the new copy's word that it came up, the old version goes back. Each
// install has its own ("Dunmar_handover_<install>.json", see InstallSiblings.h); the one record
// that earlier versions shared between the installs of a folder counts only for the install it
// names.
struct HandOverRecord {
    // The update's own name: its backup and its verdict are named by it.
    QString id;
    QString install; // the install folder's name
    QString fromVersion;
    QString toVersion;
    // The SHA-256 (hexadecimal) of the old version's manifest: tells the old version from the new
    // one wherever either lies.
    QByteArray fromManifest;
    // Where the old version lies for a moment during the swap, below the folder that holds the
    // install (inside an extraction folder of this install); empty when nowhere else than the backup.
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
    QString path;             // the file it was read from
    // Read under the name earlier versions shared: its backup and verdict have shared names too.
    bool shared = false;

    // The paths of the hand-over's backup and verdict, named as its record is.
    QString backupPath(const InstallSiblings& siblings) const;
    QString verdictPath(const InstallSiblings& siblings) const;
};

// This install's record, backup and verdict of the update `id`.
QString handOverRecordPath(const QString& installRoot);
QString handOverBackupPath(const QString& installRoot, const QString& id);
QString handOverVerdictPath(const QString& installRoot, const QString& id);

// The hand-over whose backup is `backupPath`, when that is a backup of this install (under its own
// name or a shared one).
struct HandOverOfBackup {
    QString id;
    bool shared = false;
    QString verdictPath;
};
std::optional<HandOverOfBackup> handOverOfBackup(const QString& installRoot, const QString& backupPath);
// The SHA-256 (hexadecimal) of the manifest of the install at `folder`; empty when it has none.
QByteArray manifestDigest(const QString& folder);

// This install's record; without one, the record earlier versions shared when it names this very
// install (another install's, or one that cannot be read, is none of this install's business).
HandOverRecordRead readHandOverRecord(const QString& installRoot);
// The record under the name earlier versions shared, as it is: `read` only when it names this
// install.
HandOverRecordRead readSharedHandOverRecord(const QString& installRoot);
// Written in one step (see installsteps::writeFile).
bool writeHandOverRecord(const QString& installRoot, const HandOverRecord& record, QString* error = nullptr);
// The given update's record goes; another's stays. True when no record of that update is left.
bool removeHandOverRecord(const QString& installRoot, const QString& id);
// `owner` sees the given update through from now on. False when the record is gone or another's.
bool handOverTo(const QString& installRoot, const QString& id, const ProcessIdentity& owner);
