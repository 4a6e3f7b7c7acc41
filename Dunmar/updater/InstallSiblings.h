#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <span>

// Everything an install keeps beside itself, in the folder that holds it, while it updates: the
// hand-over's record and verdict, the new version being unpacked, the old version kept as the way
// back, and whatever is being removed. (A file written there, a record or a verdict, is a pending
// file until it takes its name: see PendingFile.h.) Every such name carries the name of the install
// it belongs to, so that two installs in one folder ("dunmar" and "dunmar-beta") never take each
// other's for their own: a start, an update or a rollback of the one never reads, removes or puts
// back anything of the other's.
//
// The install's name is carried as its bytes with every byte but ASCII letters, digits, dots and
// hyphens written as "%XX" (so "_" never occurs in it, and the "_" after it ends it: no install's
// name is the start of another's), and a long name is cut and given a digest of the whole, so that
// every sibling's name stays within the file system's limit.
//
// Earlier versions named these files for no install ("Dunmar_handover.json", "Dunmar_backup_<id>"):
// such a name is told apart (it has no "_" after its prefix) and marked `shared`; whose it is, only
// the record of a hand-over can say.

enum class SiblingKind {
    record,   // the hand-over's record: "Dunmar_handover_<install>.json"
    extract,  // a new version being unpacked: "Dunmar_extract_<install>_<id>"
    backup,   // the old version, the hand-over's way back: "Dunmar_backup_<install>_<id>"
    verdict,  // the verdict on the new copy: "Dunmar_verdict_<install>_<id>"
    discard,  // something being removed: "Dunmar_discard_<install>_<id>"
    rollback, // a backup taken back by the watcher of an earlier version (shared names only)
};

// The prefixes of the names; a record's name ends in ".json", and the shared one of earlier versions is
// "Dunmar_handover.json".
inline const QString kHandOverRecordPrefix = QStringLiteral("Dunmar_handover_");
inline const QString kHandOverRecordSuffix = QStringLiteral(".json");
inline const QString kSharedHandOverRecordName = QStringLiteral("Dunmar_handover.json");
inline const QString kExtractPrefix = QStringLiteral("Dunmar_extract_");
inline const QString kBackupPrefix = QStringLiteral("Dunmar_backup_");
inline const QString kVerdictPrefix = QStringLiteral("Dunmar_verdict_");
inline const QString kDiscardPrefix = QStringLiteral("Dunmar_discard_");
inline const QString kRollbackPrefix = QStringLiteral("Dunmar_rollback_");

struct SiblingKindName {
    SiblingKind kind;
    const QString& prefix;
    bool mayHoldInstall; // a whole version of the program may lie under such a name
};

// Every kind with its prefix: the one table that names, reads and clears them all.
std::span<const SiblingKindName> siblingKinds();

struct SiblingName {
    SiblingKind kind = SiblingKind::record;
    QString id;          // the update or removal it belongs to; empty for the record
    bool shared = false; // a name of earlier versions, which carried no install's name
};

class InstallSiblings {
public:
    explicit InstallSiblings(const QString& installRoot);

    // The install, absolute and clean, and the folder that holds it.
    const QString& root() const { return root_; }
    const QString& parent() const { return parent_; }
    // The install's own name as its siblings carry it.
    const QString& tag() const { return tag_; }

    QString path(const SiblingName& name) const;
    QString path(SiblingKind kind, const QString& id = {}) const {
        return path(SiblingName{kind, id, false});
    }
    // A name of the given kind not used before (a fresh id).
    QString fresh(SiblingKind kind) const;

    // What `fileName`, a name in the parent folder, is to this install: one of its own siblings, a
    // shared name of an earlier version, or none (another install's, or anything else).
    std::optional<SiblingName> classify(const QString& fileName) const;
    // The same for a path, which must lie in the parent folder.
    std::optional<SiblingName> classifyPath(const QString& path) const;

    // Whether `fileName` is a sibling of any install, or a shared name: such a folder is never an
    // install itself.
    static bool isAnySibling(const QString& fileName);
    // The name an install named `folderName` (its bytes) gives its siblings.
    static QString tagOf(const QByteArray& folderName);

private:
    QString root_;
    QString parent_;
    QString tag_;
};

// An update's id, or anything that names a file beside an install: letters, digits and hyphens.
bool isPlainSiblingId(const QString& id);
