#pragma once

#include "editor/RecoveryEdit.h"
#include "editor/RecoveryStore.h"

#include <QString>
#include <vector>

// The changes of a large unsaved text since its record was written whole, appended to a file
// beside the record, so that a letter typed into 50 MB costs a line rather than 50 MB. The first
// line names the version of the record it belongs to (Record::journal); each further line is one
// change as JSON. A journal of another version is left unread, and a line that cannot be read (a
// write cut short) ends the journal there.
namespace recovery {

// Appends `edits` to the journal of the record `id` whose version is `journal`, starting the file
// when it is missing. False, with `error` saying why, when not every byte got there.
bool appendEdits(const QString& folder, const QString& id, const QString& journal,
                 const std::vector<Edit>& edits, QString* error = nullptr);
// Applies the journal of `record` (read from `folder`) to its text, when it belongs to it; false
// when there was none to apply.
bool applyJournal(const QString& folder, Record& record);
void removeJournal(const QString& folder, const QString& id);

} // namespace recovery
