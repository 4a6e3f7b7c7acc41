#pragma once

#include "localisation/LocText.h"

#include <QString>
#include <QStringList>
#include <optional>

// What an update killed part way (a logout, a power loss, the out-of-memory killer) leaves beside an
// install: an extraction folder, a backup, a rollback's claimed backup, a removal cut short, a
// hand-over's record and verdict. At every start they are resolved: while a hand-over's process
// runs, nothing is touched; a hand-over whose process is gone is finished by its verdict (the old
// version goes back unless the new copy said it came up); when the install is not whole by its
// manifest, a whole backup is put back in its place (the broken install goes); everything else left
// over is removed; and what was done is said. Only this install's own are looked at (see
// InstallSiblings.h): another install's in the same folder are never touched nor named. What
// earlier versions left under names shared by every install of the folder counts as this install's
// only where no other install lies beside it (a shared hand-over record: where it names this one).
struct LeftoverReport {
    // A hand-over under way by a running process: nothing beside the install was touched.
    struct UnderWay {
        QString toVersion;
        qint64 pid = 0;
    };
    std::optional<UnderWay> underWay;
    // This install's hand-over record that cannot be read: nothing beside the install was touched.
    struct UnreadableRecord {
        QString path;
        QString problem;
    };
    std::optional<UnreadableRecord> unreadableRecord;
    // A hand-over cut short before its new copy came up.
    struct Unfinished {
        QString toVersion;
        QString fromVersion;
        bool restored = false; // the old version is the install again
        QString problem;       // why not
    };
    std::optional<Unfinished> unfinished;
    // The old version was moved into place: the program must start anew from it.
    bool restarts = false;

    std::optional<QString> restoredVersion; // a backup was put in place of the install
    QString fault;                          // what was wrong with the install then
    QStringList removed;                    // names of the leftovers that went
    QStringList kept;                       // leftovers that could not be removed
    bool brokenWithoutBackup = false;       // the install is not whole and no whole backup was there

    bool anything() const {
        return restoredVersion || !removed.isEmpty() || !kept.isEmpty() || brokenWithoutBackup || underWay ||
               unreadableRecord || unfinished;
    }
    // What was done, for the user (and for stderr); empty when nothing was.
    LocText notice() const;
};

// Resolves the leftovers beside the install at `installRoot`. `handedOver` is the backup a new copy
// was handed by the update that installed it: the way back of an update under way, never touched
// here; `report` the verdict file it was told to make, which tells the hand-over's own new copy
// from any other start. Nothing happens when the install's folder is itself a leftover (a backup
// started by hand), or while another swap, rollback or start holds the install.
LeftoverReport resolveInstallLeftovers(const QString& installRoot, const std::optional<QString>& handedOver,
                                       const std::optional<QString>& report = std::nullopt);
