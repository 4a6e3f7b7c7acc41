#include "git/GitPanelActions.h"

#include "git/GitIgnore.h"
#include "git/GitOperations.h"
#include "git/GitPanelModel.h"
#include "git/RepoName.h"
#include "git/SmartPull.h"
#include "git/WorkedRepositories.h"
#include "localisation/Loc.h"
#include "localisation/PlatformTexts.h"
#include "platform/OffThread.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStyleHints>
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
    setFeedback(std::nullopt, text, success);
}

void GitPanelActions::showFeedback(const QString& repository, const LocText& text, bool success) {
    setFeedback(repository, text, success);
}

void GitPanelActions::setFeedback(const std::optional<QString>& repository, const LocText& text,
                                  bool success) {
    feedbackRepository_ = repository;
    feedback_ = {text, success};
    feedbackVisible_ = true;
    // A failure is read, not glanced at: git's own explanation can run over several lines.
    const qsizetype length = success ? 0 : text().size();
    feedbackTimer_.start(feedbackMs + int(std::min<qsizetype>(length, kMaxReadChars) * readingMsPerChar));
    if (onFeedbackChanged) onFeedbackChanged();
}

late::Target GitPanelActions::repositoryTarget(const QString& topLevel) const {
    const GitPanelModel* model = &model_;
    // A folder with no repository (where one is being made) is known by the folder itself.
    return late::Target(&model_, topLevel, [model]() -> std::optional<QString> {
        if (model->awaitingStatus()) return std::nullopt;
        return model->shown().topLevel.value_or(model->shown().cwd);
    });
}

QString GitPanelActions::feedbackText() const {
    QString text = feedback_.text();
    if (!feedbackRepository_) return text;
    // Said with its repository's name once the panel shows another (or the folder it went to has
    // not been read yet).
    const QString repository = *feedbackRepository_;
    late::land(late::Path::gitAction, repositoryTarget(repository), {}, [&] {
        text = QString::fromStdString(
            Loc::gitInRepository(QFileInfo(repository).fileName().toStdString(), text.toStdString()));
    });
    return text;
}

void GitPanelActions::holdFeedback(bool held) {
    if (!feedbackVisible_) return;
    if (held)
        feedbackTimer_.stop();
    else
        feedbackTimer_.start(feedbackMs);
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

std::optional<QString> GitPanelActions::admit(GitButton button) {
    const std::optional<QString> repo = shownRepository();
    if (!repo) return std::nullopt;
    if (gitBusy()) {
        showFeedback(Loc::gitButtonRunning, false);
        return std::nullopt;
    }
    // A repository the user works with through the panel: its remote may be fetched from now on.
    workedrepos::remember(model_.shown().commonDir);
    running_ = button;
    controlsChanged();
    return repo;
}

void GitPanelActions::leave() {
    running_.reset();
    controlsChanged();
}

GitTimeLimits GitPanelActions::timeLimits() const {
    return model_.timeLimits;
}

std::optional<QString> GitPanelActions::draftRepository() const {
    if (model_.awaitingStatus() || !model_.isGitRepo()) return std::nullopt;
    return model_.shown().topLevel;
}

QString GitPanelActions::draft() const {
    const std::optional<QString> repo = draftRepository();
    return repo ? drafts_.text(*repo) : QString();
}

void GitPanelActions::setDraft(const QString& text) {
    if (const std::optional<QString> repo = draftRepository()) drafts_.setText(*repo, text);
}

void GitPanelActions::initRepoClicked() {
    if (model_.awaitingStatus()) {
        showFeedback(Loc::gitRefreshing, false);
        return;
    }
    // Only where there is no repository at all (a bare one, a ".git" folder or another user's
    // repository would get a second repository inside it).
    if (model_.isGitRepo() || model_.shown().kind != RepoKind::none || model_.shown().cwd.isEmpty()) return;
    const QString cwd = model_.shown().cwd;
    offthread::run(
        this, [cwd, limits = model_.timeLimits] { return initRepository(cwd, limits); },
        [this, cwd](GitOutcome outcome) {
            if (outcome.success)
                model_.refresh();
            else
                showFeedback(cwd, outcome.text, false);
        });
}

bool GitPanelActions::saveClicked(const QString& typed) {
    const QString message = typed.trimmed();
    if (message.isEmpty()) {
        showFeedback(Loc::describeChanges, false);
        return false;
    }
    // Whatever happens to the save, the message stays the draft of the repository it was typed
    // for until it is in a commit there.
    const std::optional<QString> repo = draftRepository();
    if (repo && drafts_.text(*repo).trimmed() != message) drafts_.setText(*repo, typed);
    // git keeps a commit message as a C string: it refuses one with a NUL (and, given it as an
    // argument, would have cut it there). Said before anything runs, so nothing is staged.
    if (message.contains(QChar(u'\0'))) {
        showFeedback(Loc::gitMessageHasNul, false);
        return false;
    }
    return press<SaveOutcome>(
        GitButton::save, [message](const GitPress& p) { return saveAll(p, message); },
        [this, message](const QString& ranIn, std::optional<SaveOutcome> saved) {
            if (!saved) return;
            showFeedback(ranIn, saved->outcome.text, saved->outcome.success);
            if (saved->committed) {
                drafts_.saved(ranIn, message);
                if (onDraftChanged) onDraftChanged();
            }
            if (saved->committed || saved->commitFailed) model_.refresh();
        });
}

int GitPanelActions::undoAnswerDelay() const {
    if (undoAnswerDelayMs >= 0) return undoAnswerDelayMs;
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void GitPanelActions::undoCommitClicked() {
    // The question is being read: this is the rest of the click (or double-click) that asked.
    if (running_ == GitButton::undo) return;
    if (!undoConfirmTimer_)
        askUndo();
    else if (undoAskedAt_.elapsed() >= undoAnswerDelay())
        confirmUndo();
    // A click sooner than that is the rest of the click that asked: the question stays.
}

void GitPanelActions::askUndo() {
    // What is asked about is read now: the commit HEAD names, and whether it is already on a remote.
    press<UndoQuestion>(
        GitButton::undo, [](const GitPress& p) { return ::askUndo(p); },
        [this](const QString& ranIn, std::optional<UndoQuestion> question) {
            if (!question) return;
            if (!question->commit) {
                showFeedback(
                    ranIn, question->error.isEmpty() ? LocText(Loc::gitUndoFailed) : LocText(question->error),
                    false);
                return;
            }
            // A question is put only about the repository on show: one the panel has left is not
            // asked about, and nothing was undone there.
            if (!late::land(late::Path::gitAction, repositoryTarget(ranIn), {})) return;
            // The row names the commit the user looks at; if HEAD has moved on since it was read,
            // the question would be about another one.
            const QString shownId =
                model_.lastCommitSummary().value_or(QString()).section(QLatin1Char(' '), 0, 0);
            if (shownId.isEmpty() || !question->commit->startsWith(shownId)) {
                showFeedback(ranIn, Loc::gitHeadChanged, false);
                model_.refresh();
                return;
            }
            undoCommit_ = *question->commit;
            undoRepository_ = ranIn;
            delete undoConfirmTimer_;
            undoConfirmTimer_ = new QTimer(this);
            undoConfirmTimer_->setSingleShot(true);
            connect(undoConfirmTimer_, &QTimer::timeout, this, &GitPanelActions::resetUndoConfirmState);
            undoAskedAt_.start();
            if (question->uploadedTo.isEmpty()) {
                undoConfirmTimer_->start(undoConfirmMs);
            } else {
                // The question waits while the warning can be read.
                showFeedback(
                    ranIn, [to = question->uploadedTo.toStdString()] { return Loc::gitUndoUploaded(to); },
                    false);
                undoConfirmTimer_->start(std::max(undoConfirmMs, feedbackTimer_.remainingTime()));
            }
            controlsChanged();
        });
}

void GitPanelActions::confirmUndo() {
    const QString commit = undoCommit_;
    resetUndoConfirmState();
    press<GitOutcome>(
        GitButton::undo, [commit](const GitPress& p) { return ::undoCommit(p, commit); },
        [this](const QString& ranIn, std::optional<GitOutcome> outcome) {
            if (!outcome) return;
            showFeedback(ranIn, outcome->text, outcome->success);
            model_.refresh();
        });
}

void GitPanelActions::resetUndoConfirmState() {
    delete undoConfirmTimer_;
    undoConfirmTimer_ = nullptr;
    undoCommit_.clear();
    undoRepository_.clear();
    controlsChanged();
}

void GitPanelActions::uploadClicked() {
    if (model_.awaitingStatus() || !model_.isGitRepo()) {
        shownRepository();
        return;
    }
    const RepositorySnapshot& shown = model_.shown();
    const QString remote = shown.pushRemote();
    if (remote.isEmpty() && shown.head != HeadKind::detached) {
        if (onShowNewRepoOverlay) onShowNewRepoOverlay();
        return;
    }
    // To the branch's upstream when it is on that remote, else a branch of its name that becomes it.
    const QString upstreamBranch =
        shown.hasUpstream && shown.upstreamRemote == remote ? shown.upstreamBranch : QString();
    press<GitOutcome>(
        GitButton::upload,
        [remote, branch = shown.branch, upstreamBranch, detached = shown.head == HeadKind::detached,
         id = shown.headId](const GitPress& p) {
            // On no branch a push has nothing to push to: git would say "You are not currently on
            // a branch" at best, and the user would not know why nothing went up. (Past the door:
            // a rebase or bisect, which detach HEAD, is named first.)
            if (detached)
                return GitOutcome{[id = id.toStdString()] { return Loc::gitUploadDetached(id); }, false};
            return upload(p, remote, branch, upstreamBranch);
        },
        [this](const QString& ranIn, std::optional<GitOutcome> outcome) {
            if (!outcome) return;
            showFeedback(ranIn, outcome->text, outcome->success);
            model_.github().markCacheStale();
            model_.refresh();
        });
}

void GitPanelActions::updateClicked() {
    // Where the update stands is told on the GUI thread as it moves on, for the panel to say. The
    // panel's reads wait meanwhile: with the changes put aside the work tree does not show what the
    // user has, and the list shown before stays until the update ends.
    const QPointer<GitPanelActions> self(this);
    const auto onStage = [self](UpdateStage stage) {
        QMetaObject::invokeMethod(
            self,
            [self, stage] {
                if (!self || !self->updating()) return;
                self->updateStage_ = stage;
                self->controlsChanged();
            },
            Qt::QueuedConnection);
    };
    updateStage_ = UpdateStage::fetching;
    const bool started = press<GitOutcome>(
        GitButton::update, [onStage](const GitPress& p) { return smartPull(p, onStage); },
        [this](const QString& ranIn, std::optional<GitOutcome> outcome) {
            updateStage_.reset();
            if (outcome) {
                showFeedback(ranIn, outcome->text, outcome->success);
                model_.github().markCacheStale();
            }
            model_.holdReads(false);
        });
    if (started)
        model_.holdReads(true);
    else
        updateStage_.reset();
}

void GitPanelActions::addToGitignore(const QByteArray& path) {
    if (model_.awaitingStatus()) {
        showFeedback(Loc::gitRefreshing, false);
        return;
    }
    if (!model_.isGitRepo() || !model_.shown().topLevel) {
        showFeedback(Loc::gitNoRepo, false);
        return;
    }
    const QString root = *model_.shown().topLevel;
    offthread::run(
        this,
        [root, path] {
            LocText reason;
            const IgnoreOutcome outcome = addToGitignoreFile(root, path, &reason);
            return std::make_pair(outcome, reason);
        },
        [this, root](const std::pair<IgnoreOutcome, LocText>& result) {
            const LocText reason = result.second;
            switch (result.first) {
            case IgnoreOutcome::alreadyIgnored:
                showFeedback(root, Loc::gitAlreadyIgnored, true);
                break;
            case IgnoreOutcome::added:
                showFeedback(root, QStringLiteral("→ .gitignore"), true);
                model_.refresh();
                break;
            case IgnoreOutcome::failed:
                showFeedback(
                    root, [reason] { return Loc::gitIgnoreWriteFailed(reason().toStdString()); }, false);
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
            self->showFeedback(
                [fault = *unavailable] { return Loc::keyringUnavailable(moduleFaultText(fault)); }, false);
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
    const QString name = repositoryName(typed);
    const QString branch = model_.currentBranch().isEmpty() ? QStringLiteral("main") : model_.currentBranch();
    // The repository is looked at before one is made on the service for it; the push then goes
    // through the door again, as the repository may have changed while the service answered.
    press<bool>(
        GitButton::createRepo, [](const GitPress&) { return true; },
        [this, name, isPrivate, branch](const QString& ranIn, std::optional<bool> admitted) {
            if (!admitted) return;
            // Made for the repository the button was pressed in, wherever the panel is by now.
            const std::optional<QString> repo = ranIn;
            setBusy(creatingRepo_, true);
            QPointer<GitPanelActions> self(this);
            model_.github().createRepo(
                name, isPrivate, [self, branch, cwd = *repo](CreateRepoResult created) {
                    if (!self) return;
                    if (!created.success || created.text.isEmpty()) {
                        self->setBusy(self->creatingRepo_, false);
                        self->showFeedback(cwd,
                                           created.text.isEmpty() ? LocText([] {
                                               return Loc::gitErrorPrefixed(Loc::gitUnknownError());
                                           })
                                                                  : errorWith(created.text),
                                           false);
                        return;
                    }
                    self->throughDoor<GitActionResult>(
                        cwd,
                        [branch, url = created.text](const GitPress& p) {
                            return publishToNewRemote(p, url, branch);
                        },
                        [self, cwd](std::variant<Refused, GitActionResult> pushed) {
                            self->setBusy(self->creatingRepo_, false);
                            if (self->onNewRepoDone) self->onNewRepoDone();
                            const GitActionResult* result = std::get_if<GitActionResult>(&pushed);
                            if (result && result->success) {
                                self->showFeedback(cwd, Loc::projectCreated, true);
                            } else {
                                // The repository exists on the service either way: the line says so.
                                const LocText why =
                                    result ? LocText(result->output) : std::get<Refused>(pushed).reason;
                                self->showFeedback(
                                    cwd, [why] { return Loc::gitRepoCreatedPushFailed(why().toStdString()); },
                                    false);
                            }
                            self->model_.github().markCacheStale();
                            self->model_.refresh();
                        });
                });
        });
    return true;
}
