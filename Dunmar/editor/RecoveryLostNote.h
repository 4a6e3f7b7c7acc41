#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A note left outside the recovery folder when unsaved text could not be kept there nor anywhere
// else at an end the user did not choose (a full disk, a read-only home), so that the next start
// can say it was lost rather than stay silent.
namespace recovery {

struct LostNote {
    QStringList names; // the titles of the tabs whose text was lost
    QString error;     // why, as the system said it
    QString folder;    // where it was to go
};

// The note's file in `folder`.
QString lostNotePath(const QString& folder);
// Writes the note into `folder` (made private when missing); false when that failed too.
bool writeLostNote(const QString& folder, const LostNote& note);
// The note in `folder`, when there is one that can be read (a small regular file).
std::optional<LostNote> readLostNote(const QString& folder);
void removeLostNote(const QString& folder);

} // namespace recovery
