#pragma once

#include "platform/StoredRecords.h"
#include "ssh/SSHProfile.h"

#include <QList>

class Defaults;

namespace sshprofiles {

inline const QString kSSHProfilesKey = QStringLiteral("sshProfiles");

// A profile as the list keeps it: read, or kept as it was written when it could not be read.
using StoredProfile = StoredRecord<SSHProfile>;

const RecordCodec<SSHProfile>& codec();

// The stored list, in the order the panel shows it. A record that does not read stays in its place
// without a value and is written back as it was; a stored value that is no list at all is moved
// aside (Defaults::setAside) and the list is empty.
QList<StoredProfile> load(Defaults& defaults);
// Stores the whole list as one JSON array text.
void save(Defaults& defaults, const QList<StoredProfile>& profiles);

// What can be made out of a record that does not read, for its row and for editing it: each of
// the six members that has its type, the others empty (the port 22).
SSHProfile partialProfile(const StoredProfile& record);

} // namespace sshprofiles
