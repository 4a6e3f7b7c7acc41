#pragma once

#include "updater/HandOverRecord.h"

#include <QString>
#include <QStringList>
#include <optional>

// A hand-over whose process is gone (a logout, a power loss, the out-of-memory killer took the
// watcher, or the copy that installed before it started one): its verdict decides. A new copy that
// said it came up keeps the update, and its way back goes; otherwise the verdict is made against
// it (so that a copy still starting cannot say otherwise afterwards), the old version goes back in
// place of the install, wherever the swap or the rollback was cut, and the new one goes.
struct UnfinishedHandOverOutcome {
    bool cameUp = false;
    // The old version is the install again (also when a rollback had put it back already).
    bool restored = false;
    // It was moved into place here: the program that runs must be started anew.
    bool moved = false;
    // Why the old version could not be put back; the record then stays when the old version is
    // still beside the install, for a later start to try again.
    QString problem;
    bool recordKept = false;
    QStringList removed; // leftovers of the hand-over that went
    QStringList kept;    // and those that could not
};

// Run while the install's lock is held. `record` was read from beside the install at `installRoot`.
UnfinishedHandOverOutcome finishUnfinishedHandOver(const QString& installRoot,
                                                   const HandOverRecordRead& read);
