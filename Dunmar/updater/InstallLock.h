#pragma once

#include <QString>

// Held while the folders beside an install change: the swap of an update, its rollback by the
// watcher of a hand-over, the clearing of leftovers at a start. Each takes its turn, so that a start
// never clears a backup that a rollback is about to put back. A lock on the folder that holds the
// install, released when the object goes or the process ends (and at an exec: the program started
// then takes it anew). Installs side by side in one folder take their turns too, though nothing of
// the one is touched by the other's.
class InstallLock {
public:
    // Waits up to `patienceMs` for the lock on the folder that holds `installRoot`.
    InstallLock(const QString& installRoot, int patienceMs);
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

    // Another swap, rollback or start held it past the patience. A file system without locks holds
    // nobody up: there the lock is simply not taken.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};
