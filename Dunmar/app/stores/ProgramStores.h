#pragma once

#include "platform/StoreMerge.h"

#include <QList>
#include <QString>
#include <optional>

class Defaults;

// Every file the program writes under the user's configuration and state folders, and every list
// of records it keeps in one value of its settings file: the one list of its stores.
//
// Each keeps what it cannot read. A file or value that does not read at all stays as it was or is
// set aside (moved beside it, or under a key of its own) where the user is told; a record among
// readable ones stays in its place and is written back as it was; members a record holds that the
// program does not know go back with it. A file of another kind in a store's place (a FIFO, a
// folder) is left alone and never holds the program up. The stores' test goes through this list
// with files damaged by hand, so that a store added here cannot skip it; the program's own run is
// checked against it, so that a file the program writes cannot be left out of it.
//
// Each is written on what is there: a save changes only what the program changed, on the file as it
// is on disk at that moment, and keeps what a hand edit or a second instance wrote there. A list of
// records in the settings file names how its records are told apart, so that two instances that
// each change a different record keep each other's.
namespace programstores {

enum class Folder {
    config, // $XDG_CONFIG_HOME (~/.config)
    state,  // the program's state folder ($XDG_STATE_HOME/dunmar, ~/.local/state/dunmar)
};

enum class Form {
    // The settings file: every value stays as written until the program changes it.
    settingsFile,
    // A list of records, or one record, in one value of the settings file (`key`).
    settingsValue,
    // A folder with one file per record: a record that does not read is named and left alone.
    recordFolder,
    // Lines appended; past its limit the oldest half goes.
    log,
    // Replaced whole by the program and never read back: nothing in it is lost to a misreading.
    writtenWhole,
    // A file of lines the program writes its own lines into; every other line stays as it was.
    ownLines,
    // Written and read by programs it starts (the shells) or by Qt: never read by the program.
    othersFiles,
};

struct Store {
    QString name;
    Folder folder;
    QString path; // inside the folder: a file, or a folder for recordFolder and othersFiles
    Form form;
    QString key = QString(); // settingsValue: the value's key in the settings file
    // settingsValue: how the value holds its records, merged one by one; none for one value.
    std::optional<storemerge::RecordRule> records = std::nullopt;
};

const QList<Store>& all();

// Tells the settings file how each list of records in it is merged.
void applyRecordRules(Defaults& defaults);

// Sets aside, at start, every list of records in the settings file that is not of its shape at all,
// as its own reader would when it first reads it. Some are read only once their panel opens (the
// SSH profiles, the picks): a value that cannot be read is then said at start with the others,
// rather than moved away later without the user looking.
void setAsideUnreadableLists(Defaults& defaults);

// The store's file or folder, with the configuration folder and the state folder given.
QString pathOf(const Store& store, const QString& configHome, const QString& stateFolder);

// Whether `path` (a file or folder under one of the two folders) belongs to a listed store: is its
// file or lies in its folder, or is a temporary or moved-aside copy beside its file, or a pending
// file in a store's folder.
bool isListed(const QString& path, const QString& configHome, const QString& stateFolder);

// Removes, from every store's folder, the pending files that writers that are gone left there (a
// save cut short by a kill); a live writer's stays.
void clearPendingLeftovers(const QString& configHome, const QString& stateFolder);

} // namespace programstores
