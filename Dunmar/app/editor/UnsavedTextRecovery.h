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
// offered back at the next start.
class UnsavedTextRecovery {
public:
    UnsavedTextRecovery(Workspace& workspace, EditorFiles& files);

    // The content view, over which the offer is asked.
    void attach(QWidget* content) { content_ = content; }

    // Keeps each dirty editor's text in a recovery record while it is unsaved.
    RecoveryKeeper& keeper() { return keeper_; }
    // The program is ended without being asked: every dirty editor's text is written now.
    void keepUnsavedText();
    // The user chose to end with unsaved text: this run's records go.
    void discardUnsavedText();
    // Offers the text an earlier run kept: a question over the window whose default answer (Open)
    // puts each text back into a tab as an unsaved change; Discard removes the records, Later
    // (Escape) keeps them for the next start. Nothing when there is none.
    void offerRecoveredText();

    // Records of an earlier run that could not be read were found (and left as they are) in
    // `folder`; told at each offer while they are there.
    std::function<void(const QString& folder)> onUnreadableRecords;

private:
    void restore(const std::vector<recovery::Record>& records);
    // The editor tabs as the keeper sees them.
    QList<RecoveryKeeper::Tab> tabs() const;

    Workspace& workspace_;
    EditorFiles& files_;
    QPointer<QWidget> content_;
    RecoveryKeeper keeper_;
};
