#pragma once

#include "editor/RecoveryKeeper.h"
#include "editor/RecoveryStore.h"

#include <QPointer>
#include <functional>
#include <vector>

class EditorFiles;
class QWidget;
class Workspace;

// Unsaved editor text across an end the user did not choose: each dirty editor's text is kept in a
// recovery record while it is unsaved, written at once when the program is ended unasked, and
// offered back at the next start. Where the state folder cannot take a record (a full disk, a
// read-only home) it goes to the private folder beside the program's lock; text that could be kept
// nowhere is named at the next start.
class UnsavedTextRecovery {
public:
    UnsavedTextRecovery(Workspace& workspace, EditorFiles& files);

    // The content view, over which the offer is asked.
    void attach(QWidget* content) { content_ = content; }

    // Keeps each dirty editor's text in a recovery record while it is unsaved.
    RecoveryKeeper& keeper() { return keeper_; }
    // The program is ended without being asked: every dirty editor's text is written now. What
    // could not be kept is said on the standard error and in a note for the next start.
    void keepUnsavedText();
    // Where records go that the state folder cannot take; the note of lost text goes beside it.
    void setFallbackFolder(const QString& folder);
    // The user chose to end with unsaved text: this run's records go.
    void discardUnsavedText();
    // The program's way out has kept or discarded the text: the tabs go next, and no write may
    // follow them. (The session's commit request keeps the text too, but the session may go on.)
    void finish();
    // Offers the text an earlier run kept: a question over the window whose default answer (Open)
    // puts each text back into a tab as an unsaved change; Discard removes the records, Later
    // (Escape) keeps them for the next start. Nothing when there is none. Text the earlier run
    // could not keep is named first.
    void offerRecoveredText();

    // Records of an earlier run that could not be read were found (and left as they are) in
    // `folder`; told at each offer while they are there.
    std::function<void(const QString& folder)> onUnreadableRecords;
    // Unsaved text could not be kept anywhere (names set), or is kept again after that (names
    // empty): told at once, and once for each change, not at every write.
    std::function<void(const RecoveryKeeper::Failure& failure)> onKeepingChanged;

private:
    struct Offered {
        recovery::Record record;
        bool inFallback = false;
    };
    QString noteFolder() const;
    void offerRecords();
    void restore(const std::vector<Offered>& offered);
    void removeOffered(const Offered& offered);
    // The editor tabs as the keeper sees them.
    QList<RecoveryKeeper::Tab> tabs() const;

    Workspace& workspace_;
    EditorFiles& files_;
    QPointer<QWidget> content_;
    RecoveryKeeper keeper_;
    // What the last write could not keep.
    RecoveryKeeper::Failure notKept_;
};
