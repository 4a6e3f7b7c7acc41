/*
 * Keeps the elements of the stored tab list that are no known entries, read on the first call, and
 * writes them back after the tabs of every saved snapshot.
 */
#include "app/session/SessionStore.h"

#include "platform/Defaults.h"
#include "platform/StoredRecords.h"

SessionStore::SessionStore(Defaults& defaults) : defaults_(defaults) {}

QList<jsontext::Part> SessionStore::storedEntries() {
    const QList<jsontext::Part> entries =
        storedrecords::parts(defaults_, session::kSessionTabs, storedrecords::Shape::array);
    // Only the first reading fills the kept elements; later readings still return the current
    // list.
    if (!keptEntries_) {
        keptEntries_.emplace();
        for (const jsontext::Part& entry : entries)
            if (!session::isKnownEntry(entry.value)) keptEntries_->append(entry.text);
    }
    return entries;
}

bool SessionStore::save(const std::function<session::SessionSnapshot()>& build) {
    if (isRestoring() || keptStored_ || !build) return false;
    // A save before any restore still reads the list once, so its unknown elements are not
    // dropped.
    if (!keptEntries_) storedEntries();
    session::SessionSnapshot snapshot = build();
    snapshot.keptEntries = *keptEntries_;
    session::writeSession(defaults_, snapshot);
    return true;
}

std::optional<session::RestorePlan>
SessionStore::restorePlan(const std::function<bool(const QString&)>& isDirectory) {
    return session::planRestore(storedEntries(), defaults_, isDirectory);
}
