#include "git/GitPanelActions.h"

#include "git/GitIgnore.h"
#include "git/GitOperations.h"
#include "git/GitPanelModel.h"
#include "git/RepoName.h"
#include "git/SmartPull.h"
#include "git/WorkedRepositories.h"
#include "localisation/Loc.h"
#include "platform/OffThread.h"

#include <QDesktopServices>
#include <memory>

namespace {

// A reason from git or the server after the interface's "Error:".
LocText errorWith(const QString& detail) {
    return [detail = detail.toStdString()] { return Loc::gitErrorPrefixed(detail); };
}

} // namespace

GitPanelActions::GitPanelActions(GitPanelModel& model, QObject* parent) : QObject(parent), model_(model) {
    feedbackTimer_.setSingleShot(true);
    connect(&feedbackTimer_, &QTimer::timeout, this, [this] {
        feedbackVisible_ = false;
        if (onFeedbackChanged) onFeedbackChanged();
    });
}

void GitPanelActions::showFeedback(const LocText& text, bool success) {
    feedback_ = {text, success};
    feedbackVisible_ = true;
    feedbackTimer_.start(feedbackMs);
    if (onFeedbackChanged) onFeedbackChanged();
}

void GitPanelActions::controlsChanged() {
    if (onControlsChanged) onControlsChanged();
}

void GitPanelActions::setBusy(bool& flag, bool busy) {
    flag = busy;
    controlsChanged();
}

std::optional<QString> GitPanelActions::shownRepository() {
    // Only what the panel shows may be acted on: while a new folder waits for its status, the
    // cards still on screen describe another repository.
    if (model_.awaitingStatus()) {
        showFeedback(Loc::gitRefreshing, false);
        return std::nullopt;
    }
    if (!model_.isGitRepo() || !model_.shown().topLevel) return std::nullopt;
    return model_.shown().topLevel;
}

void GitPanelActions::runInFolder(const QString& folder, std::function<GitOutcome(const QString&)> work,
                                  std::function<void(GitOutcome)> done) {
    offthread::run(
        this, [work = std::move(work), folder] { return work(folder); }, std::move(done));
}

void GitPanelActions::initRepoClicked() {
    if (model_.awaitingStatus()) {
        showFeedback(Loc::gitRefreshing, false);
        return;
    }
    // Only where there is no repository at all (a bare one, a ".git" folder or another user's
    // repository would get a second repository inside it).
    if (model_.isGitRepo() || model_.shown().kind != RepoKind::none || model_.shown().cwd.isEmpty()) return;
    runInFolder(
        model_.shown().cwd,
        [limits = model_.timeLimits](const QString& cwd) { return initRepository(cwd, limits); },
        [this](GitOutcome outcome) {
            if (outcome.success)
                model_.refresh();
            else
                showFeedback(outcome.text, false);
        });
}

bool GitPanelActions::saveClicked(const QString& typed) {
    const QString message = typed.trimmed();
    if (message.isEmpty()) {
        showFeedback(Loc::describeChanges, false);
        return false;
    }
    const std::optional<QString> repo = shownRepository();
    if (!repo) return false;
    workedrepos::remember(model_.shown().commonDir);
    setBusy(saving_, true);
    offthread::run(
        this,
        [topLevel = *repo, message, limits = model_.timeLimits] {
            return saveAll(topLevel, message, limits);
        },
        [this](SaveOutcome saved) {
            setBusy(saving_, false);
            showFeedback(saved.outcome.text, saved.outcome.success);
            if (saved.committed || saved.commitFailed) model_.refresh();
        });
    return true;
}

void GitPanelActions::undoCommitClicked() {
    if (!undoConfirmTimer_) {
        undoConfirmTimer_ = new QTimer(this);
        undoConfirmTimer_->setSingleShot(true);
        connect(undoConfirmTimer_, &QTimer::timeout, this, &GitPanelActions::resetUndoConfirmState);
        undoConfirmTimer_->start(undoConfirmMs);
        controlsChanged();
        return;
    }
    resetUndoConfirmState();
    const std::optional<QString> repo = shownRepository();
    if (!repo) return;
    runInFolder(
        *repo, [limits = model_.timeLimits](const QString& cwd) { return undoLastCommit(cwd, limits); },
        [this](GitOutcome outcome) {
            showFeedback(outcome.text, outcome.success);
            if (outcome.success) model_.refresh();
        });
}

void GitPanelActions::resetUndoConfirmState() {
    delete undoConfirmTimer_;
    undoConfirmTimer_ = nullptr;
    controlsChanged();
}

void GitPanelActions::uploadClicked() {
    const std::optional<QString> repo = shownRepository();
    if (!repo) return;
    const RepositorySnapshot& shown = model_.shown();
    // On no branch a push has nothing to push to: git would say "You are not currently on a
    // branch" at best, and the user would not know why nothing went up.
    if (shown.head == HeadKind::detached) {
        showFeedback([id = shown.headId.toStdString()] { return Loc::gitUploadDetached(id); }, false);
        return;
    }
    workedrepos::remember(shown.commonDir);
    const QString remote = shown.pushRemote();
    if (remote.isEmpty()) {
        if (onShowNewRepoOverlay) onShowNewRepoOverlay();
        return;
    }
    // To the branch's upstream when it is on that remote, else a branch of its name that becomes it.
    const QString upstreamBranch =
        shown.hasUpstream && shown.upstreamRemote == remote ? shown.upstreamBranch : QString();
    setBusy(uploading_, true);
    runInFolder(
        *repo,
        [limits = model_.timeLimits, remote, branch = shown.branch, upstreamBranch](const QString& cwd) {
            return upload(cwd, remote, branch, upstreamBranch, limits);
        },
        [this](GitOutcome outcome) {
            setBusy(uploading_, false);
            showFeedback(outcome.text, outcome.success);
            model_.github().markCacheStale();
            model_.refresh();
        });
}

void GitPanelActions::updateClicked() {
    const std::optional<QString> repo = shownRepository();
    if (!repo) return;
    workedrepos::remember(model_.shown().commonDir);
    setBusy(updating_, true);
    runInFolder(
        *repo, [limits = model_.timeLimits](const QString& cwd) { return smartPull(cwd, limits); },
        [this](GitOutcome outcome) {
            setBusy(updating_, false);
            showFeedback(outcome.text, outcome.success);
            model_.github().markCacheStale();
            model_.refresh();
        });
}

void GitPanelActions::addToGitignore(const QString& path) {
    if (model_.awaitingStatus()) {
        showFeedback(Loc::gitRefreshing, false);
        return;
    }
    if (!model_.isGitRepo() || !model_.shown().topLevel) {
        showFeedback(Loc::gitNoRepo, false);
        return;
    }
    offthread::run(
        this, [root = *model_.shown().topLevel, path] { return addToGitignoreFile(root, path); },
        [this](IgnoreOutcome outcome) {
            switch (outcome) {
            case IgnoreOutcome::alreadyIgnored:
                showFeedback(Loc::gitAlreadyIgnored, true);
                break;
            case IgnoreOutcome::added:
                showFeedback(QStringLiteral("→ .gitignore"), true);
                model_.refresh();
                break;
            case IgnoreOutcome::failed:
                showFeedback(Loc::gitIgnoreWriteFailed, false);
                break;
            }
        });
}

void GitPanelActions::saveTokenClicked(const QString& typed) {
    const QString token = typed.trimmed();
    if (token.isEmpty()) return;
    setBusy(checkingToken_, true);
    GitHubClient& github = model_.github();
    QPointer<GitPanelActions> self(this);
    // Without a keyring service (a desktop with none running) the token would silently be gone
    // at the next start: the sign-in says so, unless the token has been refused meanwhile.
    github.setToken(token, [self, token](bool kept, const std::optional<ModuleFault>& unavailable) {
        if (!self || kept) return;
        const std::optional<QString>& current = self->model_.github().token();
        if (!current || *current != token) return;
        if (unavailable)
            self->showFeedback([fault = *unavailable] { return Loc::keyringUnavailable(fault.text()); },
                               false);
        else
            self->showFeedback(Loc::tokenNotKept, false);
    });
    github.fetchUser([self](UserLookup lookup) {
        if (!self) return;
        switch (lookup.outcome) {
        case UserLookup::Outcome::signedIn:
            if (self->onTokenAccepted) self->onTokenAccepted();
            if (self->onGithubCardChanged) self->onGithubCardChanged();
            self->model_.refresh();
            break;
        case UserLookup::Outcome::rejected:
            self->model_.github().logout();
            self->showFeedback(Loc::invalidToken, false);
            break;
        case UserLookup::Outcome::failed:
            // Offline or a server fault says nothing about the token: it stays, and the reason shows.
            if (self->onGithubCardChanged) self->onGithubCardChanged();
            self->showFeedback(errorWith(lookup.error), false);
            break;
        }
        self->setBusy(self->checkingToken_, false);
    });
}

void GitPanelActions::openTokenPage() {
    const QUrl page = model_.github().tokenPageUrl();
    if (openUrl)
        openUrl(page);
    else
        QDesktopServices::openUrl(page);
}

void GitPanelActions::disconnectClicked() {
    model_.github().logout();
    if (onGithubCardChanged) onGithubCardChanged();
}

bool GitPanelActions::createRepoClicked(const QString& typedName, bool isPrivate) {
    const QString typed = typedName.trimmed();
    if (typed.isEmpty()) return false;
    const std::optional<QString> repo = shownRepository();
    if (!repo) return true;
    workedrepos::remember(model_.shown().commonDir);
    const QString name = repositoryName(typed);
    const QString branch = model_.currentBranch().isEmpty() ? QStringLiteral("main") : model_.currentBranch();
    const QString cwd = *repo;
    setBusy(creatingRepo_, true);
    QPointer<GitPanelActions> self(this);
    model_.github().createRepo(name, isPrivate, [self, branch, cwd](CreateRepoResult created) {
        if (!self) return;
        if (!created.success || created.text.isEmpty()) {
            self->setBusy(self->creatingRepo_, false);
            self->showFeedback(created.text.isEmpty()
                                   ? LocText([] { return Loc::gitErrorPrefixed(Loc::gitUnknownError()); })
                                   : errorWith(created.text),
                               false);
            return;
        }
        offthread::run(
            self,
            [cwd, branch, url = created.text, limits = self->model_.timeLimits] {
                return publishToNewRemote(cwd, url, branch, limits);
            },
            [self](GitActionResult pushed) {
                self->setBusy(self->creatingRepo_, false);
                if (self->onNewRepoDone) self->onNewRepoDone();
                if (pushed.success)
                    self->showFeedback(Loc::projectCreated, true);
                else
                    self->showFeedback(
                        [output = pushed.output.toStdString()] {
                            return Loc::gitRepoCreatedPushFailed(output);
                        },
                        false);
                self->model_.github().markCacheStale();
                self->model_.refresh();
            });
    });
    return true;
}
