#pragma once

#include "git/CommitDrafts.h"
#include "git/GitButtonDoor.h"
#include "git/GitOutcome.h"
#include "git/GitRunner.h"
#include "git/SmartPull.h"
#include "platform/LateResult.h"
#include "platform/OffThread.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

class GitPanelModel;

// The panel's buttons that run git in the repository it shows. Each goes through one door
// (`press`), which lets one run at a time and, off the GUI thread, reads git's own files afresh
// before any of the button's git work: while git has a merge, rebase, patch series, cherry-pick,
// revert or bisect under way there, or when that cannot be read for certain, the press is refused
// with the reason, and the repository is left as it is.
// The one list of the buttons: the enumeration and the table that loops take them from are both
// made from it, so that a new button is one row and is in every loop over the buttons.
#define DUNMAR_GIT_BUTTONS(X) X(save) X(undo) X(upload) X(update) X(createRepo)
enum class GitButton {
#define DUNMAR_GIT_BUTTON_ENUMERATOR(name) name,
    DUNMAR_GIT_BUTTONS(DUNMAR_GIT_BUTTON_ENUMERATOR)
#undef DUNMAR_GIT_BUTTON_ENUMERATOR
};
inline constexpr GitButton kGitButtons[] = {
#define DUNMAR_GIT_BUTTON_ELEMENT(name) GitButton::name,
    DUNMAR_GIT_BUTTONS(DUNMAR_GIT_BUTTON_ELEMENT)
#undef DUNMAR_GIT_BUTTON_ELEMENT
};

// The git panel's operations: init, commit everything, the two-click undo, push, the smart pull,
// ignoring a file, signing in and out, and creating a repository on the service with its first
// push. git runs off the GUI thread in the repository shown when the button was pressed; outcomes,
// the feedback line and every state the controls show change on the GUI thread. The view binds
// its controls to these calls and shows what the `on...` callbacks report.
class GitPanelActions : public QObject {
    Q_OBJECT
public:
    explicit GitPanelActions(GitPanelModel& model, QObject* parent = nullptr);

    void initRepoClicked();
    // False, with the reason on the feedback line, when the message is empty (the view then puts
    // the keyboard focus back into its field). The message stays the repository's draft until it
    // has been saved.
    bool saveClicked(const QString& message);
    // The first click asks (and warns when the commit is already uploaded); a click on the question
    // between `undoAnswerDelayMs` and `undoConfirmMs` after it appeared undoes that commit.
    void undoCommitClicked();
    void resetUndoConfirmState();
    // Pushes; without a remote it asks the view for the new-repository overlay instead.
    void uploadClicked();
    void updateClicked();
    // `path` as git gave it.
    void addToGitignore(const QByteArray& path);
    void saveTokenClicked(const QString& token);
    void openTokenPage();
    void disconnectClicked();
    // False when the name is empty (the view shakes its button).
    bool createRepoClicked(const QString& typedName, bool isPrivate);

    // The feedback line: a word about the panel itself, or an outcome of work done in `repository`.
    void showFeedback(const LocText& text, bool success);
    void showFeedback(const QString& repository, const LocText& text, bool success);
    // While the pointer rests on the feedback line it stays; once it leaves, the line gets
    // `feedbackMs` more.
    void holdFeedback(bool held);

    // The commit message typed for the repository shown; none outside a repository and while a new
    // folder waits for its status.
    std::optional<QString> draftRepository() const;
    QString draft() const;
    void setDraft(const QString& text);

    // The feedback line: the last outcome, shown for `feedbackMs` after it arrived, and a failure
    // longer by the time its text takes to read (`readingMsPerChar` a character).
    const GitOutcome& feedback() const { return feedback_; }
    // The repository the feedback is about; none for a word about the panel itself.
    const std::optional<QString>& feedbackRepository() const { return feedbackRepository_; }
    // What the line says: the feedback, after the name of its repository once the panel shows
    // another, so that an outcome in one repository never reads as one of the repository shown.
    QString feedbackText() const;
    bool feedbackVisible() const { return feedbackVisible_; }
    bool undoConfirming() const { return undoConfirmTimer_ != nullptr; }
    // The repository the undo question on show is about.
    const QString& undoRepository() const { return undoRepository_; }
    // The button whose work runs (or, for the undo, whose question is being read); every button
    // waits for it.
    std::optional<GitButton> running() const { return running_; }
    bool gitBusy() const { return running_.has_value() || creatingRepo_; }
    bool saving() const { return running_ == GitButton::save; }
    bool uploading() const { return running_ == GitButton::upload; }
    bool updating() const { return running_ == GitButton::update; }
    // Where a running update stands; nothing when none runs.
    std::optional<UpdateStage> updateStage() const { return updating() ? updateStage_ : std::nullopt; }
    bool creatingRepo() const { return creatingRepo_ || running_ == GitButton::createRepo; }
    bool checkingToken() const { return checkingToken_; }

    // Opens a web page in the user's browser; tests catch it instead.
    std::function<void(const QUrl&)> openUrl;

    int feedbackMs = 4000;
    int readingMsPerChar = 50;
    static constexpr qsizetype kMaxReadChars = 1200;
    int undoConfirmMs = 4000;
    // A double-click is two clicks: the second, landing on the question the first put under the
    // pointer, is not an answer. The desktop's double-click time unless set.
    int undoAnswerDelayMs = -1;

    std::function<void()> onFeedbackChanged;    // shown, replaced or hidden
    std::function<void()> onControlsChanged;    // an operation started or ended; the undo button's state
    std::function<void()> onDraftChanged;       // the draft of the repository shown changed
    std::function<void()> onShowNewRepoOverlay; // uploading without a remote
    std::function<void()> onNewRepoDone;        // the repository exists: close the overlay
    std::function<void()> onGithubCardChanged;  // signed in or out
    std::function<void()> onTokenAccepted;      // clear the token field

private:
    // The repository `topLevel` as the work done there finds it again: the one the panel shows,
    // while it shows it.
    late::Target repositoryTarget(const QString& topLevel) const;
    void setFeedback(const std::optional<QString>& repository, const LocText& text, bool success);
    // The top level of the repository the panel shows, or nothing (with the reason on the
    // feedback line while a new folder waits for its status).
    std::optional<QString> shownRepository();
    // The door: `work` runs off the GUI thread with the press, unless the door refuses it (the
    // reason then shows on the feedback line); `done` gets the work's result on the GUI thread,
    // or nothing when the press was refused before it. False when it did not even start.
    // `done` is told the repository it ran in.
    template <typename Result>
    bool press(GitButton button, std::function<Result(const GitPress&)> work,
               std::function<void(const QString& repository, std::optional<Result>)> done);
    // The worker's side alone, for an operation already under way (a repository created on the
    // service, then pushed to): `done` gets the work's result or the door's refusal.
    template <typename Result>
    void throughDoor(const QString& topLevel, std::function<Result(const GitPress&)> work,
                     std::function<void(std::variant<Refused, Result>)> done);
    // The GUI thread's side of the door: the repository shown, with this button now the one that
    // runs; nothing (and the reason shown) when it may not start.
    std::optional<QString> admit(GitButton button);
    void leave();
    GitTimeLimits timeLimits() const;
    void askUndo();
    void confirmUndo();
    int undoAnswerDelay() const;
    void setBusy(bool& flag, bool busy);
    void controlsChanged();

    GitPanelModel& model_;
    GitOutcome feedback_;
    std::optional<QString> feedbackRepository_;
    bool feedbackVisible_ = false;
    QTimer feedbackTimer_;
    QTimer* undoConfirmTimer_ = nullptr;
    QElapsedTimer undoAskedAt_;
    QString undoCommit_;     // the commit the question is about
    QString undoRepository_; // and its repository
    std::optional<GitButton> running_;
    bool creatingRepo_ = false;
    bool checkingToken_ = false;
    std::optional<UpdateStage> updateStage_;
    CommitDrafts drafts_;
};

template <typename Result>
bool GitPanelActions::press(GitButton button, std::function<Result(const GitPress&)> work,
                            std::function<void(const QString&, std::optional<Result>)> done) {
    const std::optional<QString> repo = admit(button);
    if (!repo) return false;
    throughDoor<Result>(*repo, std::move(work),
                        [this, repo = *repo, done = std::move(done)](std::variant<Refused, Result> outcome) {
                            leave();
                            if (Refused* refused = std::get_if<Refused>(&outcome)) {
                                showFeedback(repo, refused->reason, false);
                                done(repo, std::nullopt);
                            } else {
                                done(repo, std::move(std::get<Result>(outcome)));
                            }
                        });
    return true;
}

template <typename Result>
void GitPanelActions::throughDoor(const QString& topLevel, std::function<Result(const GitPress&)> work,
                                  std::function<void(std::variant<Refused, Result>)> done) {
    using Outcome = std::variant<Refused, Result>;
    offthread::run(
        this,
        [topLevel, limits = timeLimits(), work = std::move(work)]() -> Outcome {
            RepositoryClaim claim;
            std::variant<Refused, GitPress> entered = enterDoor(topLevel, limits, claim);
            if (Refused* refused = std::get_if<Refused>(&entered)) return *refused;
            return work(std::get<GitPress>(entered));
        },
        std::move(done));
}
