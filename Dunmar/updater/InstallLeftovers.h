#pragma once

#include "localisation/LocText.h"

#include <QString>
#include <QStringList>
#include <optional>

// What an update killed part way (a logout, a power loss, the out-of-memory killer) leaves beside an
// install: an extraction folder, a backup, a rollback's claimed backup, a removal cut short. At
// every start they are resolved: when the install is not whole by its manifest, a whole backup is
// put back in its place (the broken install goes); everything else left over is removed; and what
// was done is said.
struct LeftoverReport {
    std::optional<QString> restoredVersion; // a backup was put in place of the install
    QString fault;                          // what was wrong with the install then
    QStringList removed;                    // names of the leftovers that went
    QStringList kept;                       // leftovers that could not be removed
    bool brokenWithoutBackup = false;       // the install is not whole and no whole backup was there

    bool anything() const {
        return restoredVersion || !removed.isEmpty() || !kept.isEmpty() || brokenWithoutBackup;
    }
    // What was done, for the user (and for stderr); empty when nothing was.
    LocText notice() const;
};

// Resolves the leftovers beside the install at `installRoot`. `handedOver` is the backup a new copy
// was handed by the update that installed it: the way back of an update under way, never touched
// here. Nothing happens when the install's folder is itself a leftover (a backup started by hand),
// or while another swap, rollback or start holds the install.
LeftoverReport resolveInstallLeftovers(const QString& installRoot, const std::optional<QString>& handedOver);
