/*
 * Lets tests reach into a GitPanelView's own widgets and state. Each getter hands back the panel's
 * member pointer or value as it stands. The last few calls forward to the panel's own operations,
 * so a test can refresh the code-hosting card or bring up the new-repository overlay directly. The
 * class holds only a reference, so a test makes one with internals(panel) wherever it needs it and
 * keeps it no longer than the panel.
 */
#pragma once

// The git panel's cards and controls, which tests look at and press; the program reaches them only
// through the panel's own operations. Only tests include this header.

#include "git/CappedScrollArea.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelView.h"

class GitPanelViewTestAccess {
public:
    // A non-const reference, because the forwarding calls below may change the panel.
    explicit GitPanelViewTestAccess(GitPanelView& panel) : p_(panel) {}

    QWidget* headerCard() const { return p_.headerCard; }
    QLabel* projectLabel() const { return p_.projectLabel; }
    QLabel* branchBadge() const { return p_.branchBadge; }
    QLabel* statusLabel() const { return p_.statusLabel; }
    QPushButton* refreshBtn() const { return p_.refreshBtn; }
    QWidget* noRepoCard() const { return p_.noRepoCard; }
    QLabel* noRepoTitleLabel() const { return p_.noRepoTitleLabel; }
    QLabel* noRepoSubLabel() const { return p_.noRepoSubLabel; }
    QPushButton* noRepoInitBtn() const { return p_.noRepoInitBtn; }
    QWidget* filesCard() const { return p_.filesCard; }
    QLabel* filesHeaderLabel() const { return p_.filesHeaderLabel; }
    QWidget* filesStackWidget() const { return p_.filesStackWidget; }
    QVBoxLayout* filesStack() const { return p_.filesStack; }
    QScrollArea* filesScrollView() const { return p_.filesScrollView; }
    QLabel* moreFilesLabel() const { return p_.moreFilesLabel; }
    QWidget* commitCard() const { return p_.commitCard; }
    QLabel* commitHeaderLabel() const { return p_.commitHeaderLabel; }
    VertCenteredTextField* commitField() const { return p_.commitField; }
    QPushButton* saveBtn() const { return p_.saveBtn; }
    QLabel* feedbackLabel() const { return p_.feedbackLabel; }
    CappedScrollArea* feedbackScroll() const { return p_.feedbackScroll; }
    QWidget* undoCommitRow() const { return p_.undoCommitRow; }
    QLabel* undoCommitLabel() const { return p_.undoCommitLabel; }
    QPushButton* undoCommitBtn() const { return p_.undoCommitBtn; }
    QWidget* githubCard() const { return p_.githubCard; }
    QWidget* githubConnectedStack() const { return p_.githubConnectedStack; }
    QWidget* githubAuthStack() const { return p_.githubAuthStack; }
    QLabel* githubAuthTitleLabel() const { return p_.githubAuthTitleLabel; }
    QLabel* githubUserLabel() const { return p_.githubUserLabel; }
    QWidget* githubSyncStack() const { return p_.githubSyncStack; }
    QLabel* githubSyncLabel() const { return p_.githubSyncLabel; }
    QPushButton* uploadBtn() const { return p_.uploadBtn; }
    QPushButton* updateBtn() const { return p_.updateBtn; }
    QPushButton* disconnectBtn() const { return p_.disconnectBtn; }
    QLineEdit* tokenField() const { return p_.tokenField; }
    QPushButton* tokenSaveBtn() const { return p_.tokenSaveBtn; }
    QPushButton* tokenLinkBtn() const { return p_.tokenLinkBtn; }
    QWidget* newRepoOverlay() const { return p_.newRepoOverlay; }
    QLabel* newRepoTitleLabel() const { return p_.newRepoTitleLabel; }
    QLineEdit* repoNameField() const { return p_.repoNameField; }
    QLabel* newRepoVisLabel() const { return p_.newRepoVisLabel; }
    QRadioButton* repoPublicBtn() const { return p_.repoPublicBtn; }
    QRadioButton* repoPrivateBtn() const { return p_.repoPrivateBtn; }
    QPushButton* repoCreateBtn() const { return p_.repoCreateBtn; }
    QPushButton* newRepoCancelBtn() const { return p_.newRepoCancelBtn; }
    QPushButton* moveUpBtn() const { return p_.moveUpBtn; }
    QPushButton* moveDownBtn() const { return p_.moveDownBtn; }
    QScrollArea* scrollView() const { return p_.scrollView; }
    // The name, trailing underscore included, repeats the member it returns.
    QVBoxLayout* contentStack_() const { return p_.contentStack_; }

    // Goes through the panel's own method rather than reading a stored field.
    QString lastCwd() const { return p_.lastCwd(); }
    bool repoIsPrivate() const { return p_.repoIsPrivate_; }
    bool newRepoOverlayVisible() const { return p_.newRepoOverlayVisible_; }
    // Returned by reference, so it follows later changes to the panel for as long as the panel
    // lives.
    const std::optional<QByteArray>& expandedDiffFile() const { return p_.expandedDiffFile_; }
    QWidget* currentDiffView() const { return p_.currentDiffView_; }
    // The control of each of the panel's git buttons.
    QAbstractButton* buttonFor(GitButton button) const { return p_.buttonFor(button); }
    // Brings the code-hosting card up to the client's state, as a sign-in does.
    void updateGithubCard() const { p_.updateGithubCard(); }
    // Opens the overlay the way the panel itself does, so a test can inspect repoNameField and the
    // visibility buttons without going through the program's paths.
    void showNewRepoOverlay() const { p_.showNewRepoOverlay(); }

private:
    // The panel must outlive this object; nothing here owns or checks it.
    GitPanelView& p_;
};

// `internals(*panel).statusLabel()`
inline GitPanelViewTestAccess internals(GitPanelView& panel) {
    // Returned by value and cheap to make, since it holds only the reference.
    return GitPanelViewTestAccess(panel);
}
