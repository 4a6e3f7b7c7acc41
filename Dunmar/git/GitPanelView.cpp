#include "git/GitPanelView.h"

#include "chrome/ChromeAnimation.h"
#include "chrome/SidebarContextMenu.h"
#include "chrome/VertCenteredTextField.h"
#include "git/CappedScrollArea.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelModel.h"
#include "git/GitPanelStyle.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "localisation/PlatformTexts.h"
#include "platform/PlainText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace gitstyle;

GitPanelView::GitPanelView(QWidget* parent, GitHubEndpoints endpoints)
    : QWidget(parent), model_(new GitPanelModel(std::move(endpoints), this)),
      actions_(new GitPanelActions(*model_, this)) {
    setAttribute(Qt::WA_StyledBackground, false);
    theme::declareSurface(this, kPanelBackground);
    setupScrollAndStack();
    buildMoveButtons();
    for (QWidget* card :
         {buildHeaderCard(), buildNoRepoCard(), buildFilesCard(), buildCommitCard(), buildGithubCard()})
        contentStack_->addWidget(card);
    contentStack_->addStretch(1);
    buildNewRepoOverlay();
    moveUpBtn->raise();
    moveDownBtn->raise();
    refreshLanguage();
    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
            &GitPanelView::refreshLanguage);
    wireModelAndActions();
    updateGithubCard();
}

GitPanelView::~GitPanelView() {
    // The model's watchers and timers go with it; the callbacks into this view must not outlive it.
    model_->onUpdated = nullptr;
    model_->onSyncLine = nullptr;
    model_->github().onInitialTokenResolved = nullptr;
}

void GitPanelView::wireModelAndActions() {
    model_->onUpdated = [this](const QString& projectName) { updateLayout(projectName); };
    model_->onSyncLine = [this](const SyncLine& line) { showSyncLine(line); };
    GitHubClient& github = model_->github();
    const QPointer<GitPanelView> self(this);
    // The token is looked up in the background; once it is known, the card shows the user.
    const auto fetchUser = [self] {
        if (!self) return;
        self->updateGithubCard();
        if (!self->model_->github().isAuthenticated()) return;
        self->model_->github().fetchUser([self](const UserLookup&) {
            if (self) self->updateGithubCard();
        });
    };
    if (github.initialTokenResolved())
        fetchUser();
    else
        github.onInitialTokenResolved = fetchUser;

    actions_->onFeedbackChanged = [this] { showFeedback(); };
    actions_->onDraftChanged = [this] { showDraft(true); };
    actions_->onControlsChanged = [this] { updateControls(); };
    actions_->onShowNewRepoOverlay = [this] { showNewRepoOverlay(); };
    actions_->onNewRepoDone = [this] { cancelNewRepo(); };
    actions_->onGithubCardChanged = [this] { updateGithubCard(); };
    actions_->onTokenAccepted = [this] { tokenField->clear(); };
}

// ---- Refresh cycle ---------------------------------------------------------------------------

void GitPanelView::startRefreshing(const QString& cwd) {
    model_->startRefreshing(cwd);
}

void GitPanelView::updateCwd(const QString& cwd) {
    model_->updateCwd(cwd);
}

void GitPanelView::stopRefreshing() {
    model_->stopRefreshing();
}

void GitPanelView::refresh() {
    model_->refresh();
}

void GitPanelView::noteChange() {
    model_->noteChange();
}

void GitPanelView::setPaused(bool paused) {
    model_->setPaused(paused);
}

bool GitPanelView::isRefreshing() const {
    return model_->isFollowing();
}

QString GitPanelView::lastCwd() const {
    return model_->lastCwd();
}

// ---- Showing the model -----------------------------------------------------------------------

namespace {

// What is under way in the repository, as the status line says it first; empty when nothing is.
QString operationText(const QString& operation) {
    if (operation == u"merge") return qs(Loc::gitOperationMerge());
    if (operation == u"rebase") return qs(Loc::gitOperationRebase());
    if (operation == u"cherry-pick") return qs(Loc::gitOperationCherryPick());
    if (operation == u"revert") return qs(Loc::gitOperationRevert());
    if (operation == u"bisect") return qs(Loc::gitOperationBisect());
    if (operation == u"am") return qs(Loc::gitOperationAm());
    return QString();
}

// Why a folder in a repository has no tracking to offer; empty in no repository. A repository the
// reader cannot read is said with the reader's own words, in one line.
QString notTrackedText(const RepositorySnapshot& shown) {
    switch (shown.kind) {
    case RepoKind::bare:
        return qs(Loc::gitBareRepo());
    case RepoKind::gitDir:
        return qs(Loc::gitInsideGitDir());
    case RepoKind::noWorkTree:
        return qs(Loc::gitWorkTreeElsewhere());
    case RepoKind::otherOwner:
        return qs(Loc::gitOtherOwner());
    case RepoKind::unreadable:
        return qs(Loc::gitRepoNotShown(shown.kindDetail.toStdString()));
    case RepoKind::workTree:
    case RepoKind::none:
        break;
    }
    return QString();
}

} // namespace

void GitPanelView::setStatusText() {
    statusLabel->setToolTip(QString());
    const RepositorySnapshot& shown = model_->shown();
    QString text;
    const std::optional<UpdateStage> update = actions_->updateStage();
    const std::string limit = std::to_string((model_->timeLimits.networkMs + 999) / 1000);
    if (update) {
        // While an update runs the files may be stashed: the list says nothing of them then.
        text = *update == UpdateStage::fetching       ? qs(Loc::updatingFetch(limit))
               : *update == UpdateStage::changesAside ? qs(Loc::updatingAside(limit))
                                                      : qs(Loc::updatingBack());
    } else if (model_->awaitingStatus()) {
        text = qs(Loc::gitRefreshing());
    } else if (!model_->isGitRepo()) {
        text = shown.kind == RepoKind::none ? qs(Loc::noTracking()) : notTrackedText(shown);
    } else if (model_->statusFailed() && shown.statusUnreadable) {
        // The reader cannot list this repository's files: said as such, never shown as a list.
        text = qs(Loc::gitFilesNotShown(shown.statusError.toStdString()));
        statusLabel->setToolTip(plaintext::toolTip(shown.statusError));
    } else if (model_->statusFailed()) {
        // Never "all saved": nothing is known of the files, and the list keeps what was read before.
        text = qs(Loc::gitStatusFailed());
        statusLabel->setToolTip(plaintext::toolTip(shown.statusError));
    } else if (!model_->fileEntries().empty()) {
        // Files whose state is unknown are not counted as changed: they are said apart.
        const auto& entries = model_->fileEntries();
        const auto unknown = std::count_if(entries.begin(), entries.end(),
                                           [](const GitFileEntry& e) { return e.unknown.has_value(); });
        const auto changed = static_cast<std::int64_t>(entries.size()) - unknown;
        QStringList parts;
        if (changed > 0) parts << qs(Loc::filesChanged(changed));
        if (unknown > 0) parts << qs(Loc::gitFilesUnchecked(static_cast<std::int64_t>(unknown)));
        text = parts.join(QStringLiteral(" · "));
    } else {
        text = qs(Loc::allSaved());
    }
    if (model_->isGitRepo() && !model_->awaitingStatus() && !update) {
        const QString operation = operationText(shown.operation);
        if (!operation.isEmpty()) text = operation + QStringLiteral(" · ") + text;
    }
    plaintext::setLabelText(statusLabel, text);
}

void GitPanelView::updateNoRepoCard() {
    // Tracking is offered only in no repository at all: "git init" in a bare repository, inside a
    // ".git" folder or in another user's repository would make a second one inside the first.
    const RepositorySnapshot& shown = model_->shown();
    const bool offerTracking = shown.kind == RepoKind::none;
    const QString notTracked = notTrackedText(shown);
    noRepoTitleLabel->setText(notTracked.isEmpty() ? qs(Loc::noProjectYet()) : notTracked);
    plaintext::setLabelText(noRepoSubLabel,
                            offerTracking ? qs(Loc::clickToStartTracking()) : shown.kindDetail);
    noRepoSubLabel->setVisible(offerTracking || !shown.kindDetail.isEmpty());
    noRepoInitBtn->setVisible(offerTracking);
}

void GitPanelView::updateLayout(const QString& projectName) {
    const bool waiting = model_->awaitingStatus();
    const bool repo = model_->isGitRepo();
    const bool changes = repo && !model_->fileEntries().empty();
    projectLabel->setText(projectName);
    const RepositorySnapshot& shown = model_->shown();
    const QString branch = repo && shown.head == HeadKind::detached
                               ? qs(Loc::gitDetachedAt(shown.headId.toStdString()))
                               : model_->currentBranch();
    if (!branch.isEmpty()) branchBadge->setText(QLatin1Char(' ') + branch + QLatin1Char(' '));
    branchBadge->setVisible(!branch.isEmpty());
    fitProjectName();
    setStatusText();
    setLabelColor(statusLabel, waiting                              ? kSecondary
                               : shown.kind == RepoKind::unreadable ? kFeedbackFailure
                               : !repo                              ? kStatusNoTracking
                               : model_->statusFailed()             ? kFeedbackFailure
                               : changes                            ? kStatusChanges
                                                                    : kStatusAllSaved);
    updateNoRepoCard();
    // Where no tracking is offered the status line says why; the card only adds the reader's words,
    // which a repository the reader cannot read has in its status line already.
    noRepoCard->setVisible(!repo && !waiting &&
                           (shown.kind == RepoKind::none ||
                            (shown.kind != RepoKind::unreadable && !shown.kindDetail.isEmpty())));
    if (repo) rebuildFilesStack();
    filesCard->setVisible(changes);
    commitCard->setVisible(repo);
    githubCard->setVisible(repo);
    updateGithubCard();
    // The undo question is about a commit of the repository it was asked in: gone with it.
    if (!repo || (actions_->undoConfirming() && shown.topLevel != actions_->undoRepository()))
        actions_->resetUndoConfirmState();
    // An outcome on show names its repository once the panel shows another.
    if (actions_->feedbackVisible()) showFeedback();
    showDraft(false);
    const std::optional<QString>& summary = model_->lastCommitSummary();
    if (summary) {
        plaintext::setLabelText(undoCommitLabel, summary->size() > kUndoSummaryLength
                                                     ? summary->left(kUndoSummaryLength) + QStringLiteral("…")
                                                     : *summary);
    }
    undoCommitRow->setVisible(summary.has_value());
}

void GitPanelView::updateGithubCard() {
    const GitHubClient& github = model_->github();
    const bool signedIn = github.isAuthenticated();
    githubAuthStack->setVisible(!signedIn);
    githubConnectedStack->setVisible(signedIn);
    // The sync line and its buttons come from git (the branch's upstream, on any remote), signed in
    // or not; without a remote only a signed-in panel offers to create one.
    githubSyncStack->setVisible(model_->isGitRepo() && (model_->hasRemote() || signedIn));
    if (signedIn)
        plaintext::setLabelText(githubUserLabel,
                                QStringLiteral("🔗  @") + github.username().value_or(qs(Loc::verbunden())));
    // Without a keyring to ask, "not connected" would be a guess: the card says what is missing.
    const std::optional<ModuleFault>& unavailable = github.keyringUnavailable();
    plaintext::setLabelText(githubAuthTitleLabel,
                            unavailable ? qs(Loc::keyringUnavailable(moduleFaultText(*unavailable)))
                                        : qs(Loc::notConnectedGH()));
}

void GitPanelView::showSyncLine(const SyncLine& line) {
    plaintext::setLabelText(githubSyncLabel, line.text);
    setLabelColor(githubSyncLabel, line.color);
    uploadBtn->setVisible(line.uploadVisible);
    updateBtn->setVisible(line.updateVisible);
}

void GitPanelView::showFeedback() {
    const GitOutcome& feedback = actions_->feedback();
    // Git's and the server's own words, which may run over many lines: the whole text, up to a
    // bound that no hook's output can push past.
    QString text = actions_->feedbackText();
    if (text.size() > kMaxFeedbackChars)
        text = text.left(kMaxFeedbackChars) + QLatin1Char('\n') +
               qs(Loc::moreCharacters(static_cast<std::int64_t>(text.size() - kMaxFeedbackChars)));
    plaintext::setLabelText(feedbackLabel, text, plaintext::Lines::kept);
    setLabelColor(feedbackLabel, feedback.success ? kFeedbackSuccess : kFeedbackFailure);
    // The area's height follows its text: the label's new height is news only inside the area.
    feedbackScroll->updateGeometry();
    feedbackScroll->setVisible(actions_->feedbackVisible());
    feedbackScroll->verticalScrollBar()->setValue(0);
}

void GitPanelView::updateControls() {
    setStatusText();
    // The field takes keys while a save runs: what is typed is the draft of the repository shown,
    // which may be another one by then (the shell moved on), and the message being saved was taken
    // when the save began. Only the button waits.
    saveBtn->setEnabled(!actions_->saving());
    uploadBtn->setEnabled(!actions_->uploading());
    updateBtn->setEnabled(!actions_->updating());
    repoCreateBtn->setEnabled(!actions_->creatingRepo());
    repoCreateBtn->setText(
        plaintext::menuText(qs(actions_->creatingRepo() ? Loc::creating() : Loc::createAndUpload())));
    tokenSaveBtn->setEnabled(!actions_->checkingToken());
    tokenSaveBtn->setText(qs(actions_->checkingToken() ? Loc::checking() : Loc::connect()));
    const bool confirming = actions_->undoConfirming();
    const bool asked = confirming && !undoQuestionShown_;
    undoQuestionShown_ = confirming;
    undoCommitBtn->setText(confirming ? qs(Loc::sure()) : QStringLiteral("↩"));
    setButtonTint(undoCommitBtn, confirming ? kUndoConfirm : kIcon);
    // A warning above the question pushes it down, out of a short panel: it is scrolled to once the
    // cards have their new heights.
    if (asked)
        QTimer::singleShot(0, this, [this] {
            if (actions_->undoConfirming()) scrollView->ensureWidgetVisible(undoCommitBtn);
        });
}

void GitPanelView::saveFromField() {
    // While the save runs the button is disabled, and Qt would hand a keyboard it had to the next
    // control, the undo button, where two spaces undo the commit just made: the keyboard goes to
    // the field, which keeps taking keys. The message stays in the field until it is in a commit:
    // a save that fails keeps it.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)) commitField->setFocus(Qt::OtherFocusReason);
    if (!actions_->saveClicked(commitField->text())) commitField->setFocus();
}

void GitPanelView::showDraft(bool force) {
    const std::optional<QString> repo = actions_->draftRepository();
    if (repo == draftShownFor_ && !force) return;
    // Another repository: its own draft, and no question left open about another one's commit.
    if (repo != draftShownFor_) actions_->resetUndoConfirmState();
    draftShownFor_ = repo;
    const QString draft = actions_->draft();
    if (commitField->text() != draft) commitField->setText(draft);
}

QAbstractButton* GitPanelView::buttonFor(GitButton button) const {
    switch (button) {
    case GitButton::save:
        return saveBtn;
    case GitButton::undo:
        return undoCommitBtn;
    case GitButton::upload:
        return uploadBtn;
    case GitButton::update:
        return updateBtn;
    case GitButton::createRepo:
        return repoCreateBtn;
    }
    return nullptr;
}

// ---- New-repository overlay ------------------------------------------------------------------

namespace {

QGraphicsOpacityEffect* opacityOf(QWidget* w) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    return effect;
}

QPropertyAnimation* fade(QWidget* w, double to, int ms) {
    QGraphicsOpacityEffect* effect = opacityOf(w);
    auto* animation = new QPropertyAnimation(effect, "opacity", w);
    animation->setDuration(ms);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

} // namespace

void GitPanelView::showNewRepoOverlay() {
    repoNameField->setText(model_->lastCwd().section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty));
    newRepoOverlayVisible_ = true;
    opacityOf(newRepoOverlay)->setOpacity(0);
    placeOverlayAndButtons();
    newRepoOverlay->show();
    newRepoOverlay->raise();
    fade(newRepoOverlay, 1, 200);
    repoNameField->setFocus();
}

void GitPanelView::cancelNewRepo() {
    newRepoOverlayVisible_ = false;
    QPropertyAnimation* out = fade(newRepoOverlay, 0, 150);
    const QPointer<GitPanelView> self(this);
    connect(out, &QPropertyAnimation::finished, this, [self] {
        // A show that came in during the fade keeps the overlay.
        if (self && !self->newRepoOverlayVisible_) self->newRepoOverlay->hide();
    });
}

void GitPanelView::repoVisibilityChanged(QAbstractButton* sender) {
    repoIsPrivate_ = sender == repoPrivateBtn;
    repoPublicBtn->setChecked(!repoIsPrivate_);
    repoPrivateBtn->setChecked(repoIsPrivate_);
}

// ---- Move buttons, placement and menu --------------------------------------------------------

void GitPanelView::setMoveButtonsEnabled(bool up, bool down) {
    const bool any = up || down;
    moveUpBtn->setVisible(any);
    moveDownBtn->setVisible(any);
    moveUpBtn->setEnabled(up);
    moveDownBtn->setEnabled(down);
    chrome::setWidgetAlpha(moveUpBtn, up ? 1.0 : 0.35);
    chrome::setWidgetAlpha(moveDownBtn, down ? 1.0 : 0.35);
}

void GitPanelView::placeOverlayAndButtons() {
    const int w = width();
    const int h = height();
    scrollView->setGeometry(rect());
    // Measured from the panel's top right corner: both 6 px below the top edge.
    moveUpBtn->setGeometry(w - 46, 6, 18, 18);
    moveDownBtn->setGeometry(w - 22, 6, 18, 18);
    const int overlayWidth = std::max(0, w - 24);
    const int overlayHeight = newRepoOverlay->layout()->heightForWidth(overlayWidth) > 0
                                  ? newRepoOverlay->layout()->heightForWidth(overlayWidth)
                                  : newRepoOverlay->sizeHint().height();
    newRepoOverlay->setGeometry(12, (h - overlayHeight) / 2, overlayWidth, overlayHeight);
    // An error taller than the panel scrolls inside its own area, which keeps the panel's height.
    feedbackScroll->setMaxHeight(std::max(kMaxFilesHeight, h - 48));
}

void GitPanelView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sign-in card needs the token from here on; not before (a panel of a tab in the back).
    model_->github().resolveToken();
}

void GitPanelView::resizeEvent(QResizeEvent*) {
    placeOverlayAndButtons();
}

void GitPanelView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kPanelBackground.color());
}

void GitPanelView::fitProjectName() {
    // The folder's name says where Save acts: it keeps its whole width as long as the header has
    // room for it, and the branch gives way first. A name too long for the header is cut, leaving
    // the branch (or "detached at ...", which Save and Upload depend on too) a third of the room.
    const QMargins insets = headerCard->layout()->contentsMargins();
    const int room =
        headerCard->width() - insets.left() - insets.right() - refreshBtn->sizeHint().width() - 24;
    const int branch =
        branchBadge->isVisibleTo(headerCard) ? std::min(branchBadge->sizeHint().width(), room / 3) : 0;
    branchBadge->setMinimumWidth(branch);
    const int nameRoom = std::max(0, branch > 0 ? room - branch - 8 : room);
    projectLabel->setMinimumWidth(std::clamp(projectLabel->sizeHint().width(), 0, nameRoom));
}

bool GitPanelView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == headerCard && event->type() == QEvent::Resize) fitProjectName();
    // A long error stays while the pointer rests on it to be read.
    if (watched == feedbackScroll && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        actions_->holdFeedback(event->type() == QEvent::Enter);
    return QWidget::eventFilter(watched, event);
}

void GitPanelView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    showSidebarContextMenu(this, event->globalPos(), sidebarMenuHost);
}
