// The git panel's cards, built once with the panel.
#include "chrome/ElidedLabel.h"
#include "chrome/VertCenteredTextField.h"
#include "git/CappedScrollArea.h"
#include "git/ClickableFileRow.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelModel.h"
#include "git/GitPanelStyle.h"
#include "git/GitPanelView.h"
#include "git/GitRowText.h"
#include "git/MarqueeLabel.h"
#include "git/SyncLine.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "theme/WidgetInks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <limits>

using namespace gitstyle;

namespace {

// Every card builder starts from this: a vertical layout on `card` with the same margin on all
// four sides. For example, cardStack(headerCard, 12, 5) gives 12 px margins and 5 px between rows.
QVBoxLayout* cardStack(QWidget* card, int inset, int spacing) {
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(inset, inset, inset, inset);
    stack->setSpacing(spacing);
    return stack;
}

// A field of the theme, rounded, without Qt's frame.
void styleField(QLineEdit* field, double points, bool mono, int height, bool padded = true) {
    field->setFont(mono ? monoFont(points) : systemFont(points));
    field->setFrame(false);
    field->setFixedHeight(height);
    // Turns off the macOS focus rectangle, which would be drawn around the rounded field.
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // With `padded` false the stylesheet adds no left padding. The commit field relies on this,
    // because it gets its own left pad of 10 through setLeftPad and would otherwise be indented
    // twice.
    theme::setFieldStyle(field, 6, padded ? QStringLiteral("padding-left: 6px;") : QString());
}

QScrollArea* plainScrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // Horizontal scrolling is off and the content is resized with the area, so the content can
    // only overflow downward and scroll vertically.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    followViewportWidth(area);
    return area;
}

// A short shake sideways: "this needs something first".
void shake(QWidget* w) {
    // A click that lands during a shake would otherwise start a second animation, and that one
    // would take the displaced position as `home`. The widget would then settle off its place in
    // the layout.
    if (w->property("shaking").toBool()) return;
    w->setProperty("shaking", true);
    const QPoint home = w->pos();
    auto* animation = new QPropertyAnimation(w, "pos", w);
    animation->setDuration(350);
    // Seven key values at fractions 1/7, 2/7 … 7/7 of the 350 ms. The swings shrink (8, 6, 4 px
    // each way), and the last offset of 0 puts the widget exactly back on `home` at 1.0.
    const int offsets[] = {-8, 8, -6, 6, -4, 4, 0};
    animation->setStartValue(home);
    for (int i = 0; i < 7; ++i) animation->setKeyValueAt((i + 1) / 7.0, home + QPoint(offsets[i], 0));
    // Uses `w` as the context object, so the connection goes with the widget, and clears the guard
    // only once the whole shake has played.
    QObject::connect(animation, &QPropertyAnimation::finished, w, [w] { w->setProperty("shaking", false); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void GitPanelView::setupScrollAndStack() {
    // Nothing inside paints a background of its own, and the scroll bars are thin and light, as
    // overlay scrollers are.
    theme::setThemedStyleSheet(this, [] {
        return QStringLiteral(
                   "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                   "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                   "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 20px; }"
                   "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                   "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; "
                   "}")
            .arg(theme::css(theme::color(UiRole::outline)));
    });
    scrollView = plainScrollArea(this);
    // Created without a parent; setWidget below hands it to the scroll area, which owns it from
    // then on.
    auto* document = new QWidget;
    document->setAutoFillBackground(false);
    // The layout the panel's content is stacked into: 8 px between items, with a larger bottom
    // margin than top.
    contentStack_ = new QVBoxLayout(document);
    contentStack_->setSpacing(8);
    contentStack_->setContentsMargins(10, 12, 10, 16);
    scrollView->setWidget(document);
}

void GitPanelView::buildMoveButtons() {
    moveUpBtn = borderlessButton(QStringLiteral("▲"), 9, QFont::Medium, kIcon, this, 0);
    moveDownBtn = borderlessButton(QStringLiteral("▼"), 9, QFont::Medium, kIcon, this, 0);
    // Both arrows start hidden. A click forwards to onMoveUp or onMoveDown only when that callback
    // is set, so an unbound callback makes the arrow do nothing.
    for (QPushButton* b : {moveUpBtn, moveDownBtn}) b->hide();
    connect(moveUpBtn, &QPushButton::clicked, this, [this] {
        if (onMoveUp) onMoveUp();
    });
    connect(moveDownBtn, &QPushButton::clicked, this, [this] {
        if (onMoveDown) onMoveDown();
    });
}

QWidget* GitPanelView::buildHeaderCard() {
    headerCard = new GitCard(kHeaderCardBackground);
    // The view receives the header card's events through its own eventFilter.
    headerCard->installEventFilter(this);
    QVBoxLayout* stack = cardStack(headerCard, 12, 5);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The folder's and the branch's names end in "…" when the panel is too narrow for them.
    projectLabel = new chrome::ElidedLabel(QString(), systemFont(13, QFont::DemiBold), kText);
    projectLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    branchBadge = new chrome::ElidedLabel(QString(), monoFont(10, QFont::Medium), kGreen);
    branchBadge->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    theme::setThemedStyleSheet(branchBadge, [] {
        return QStringLiteral("QLabel { background: %1; border-radius: 4px; }")
            .arg(theme::css(kGreen.faded(0.12)));
    });
    // Declares the same faded green that the stylesheet above paints, so the badge's surface and
    // its painted background agree.
    theme::declareSurface(branchBadge, kGreen.faded(0.12));
    branchBadge->hide();
    refreshBtn = borderlessButton(QStringLiteral("↻"), 14, QFont::Normal, kIcon);
    refreshBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(refreshBtn, &QPushButton::clicked, this, &GitPanelView::refresh);
    row->addWidget(projectLabel, 0, Qt::AlignVCenter);
    row->addWidget(branchBadge, 0, Qt::AlignVCenter);
    // The stretch pushes the refresh button to the row's right edge, whatever width the two labels
    // take.
    row->addStretch(1);
    row->addWidget(refreshBtn, 0, Qt::AlignVCenter);
    stack->addLayout(row);
    statusLabel = wrappingLabel(11, QFont::Normal, kSecondary);
    stack->addWidget(statusLabel);
    return headerCard;
}

QWidget* GitPanelView::buildNoRepoCard() {
    noRepoCard = new GitCard(kCardBackground);
    QVBoxLayout* stack = cardStack(noRepoCard, 14, 8);
    noRepoTitleLabel = wrappingLabel(12, QFont::Medium, kText);
    noRepoSubLabel = wrappingLabel(10.5, QFont::Normal, kSecondary);
    // Created with no text: the button's words, like the two labels' text, come from
    // refreshLanguage and updateNoRepoCard.
    noRepoInitBtn = tintedButton(QString(), 11, QFont::Medium, kGreen, 0.12);
    noRepoInitBtn->setMinimumHeight(26);
    connect(noRepoInitBtn, &QPushButton::clicked, this, [this] { actions_->initRepoClicked(); });
    stack->addWidget(noRepoTitleLabel);
    stack->addWidget(noRepoSubLabel);
    stack->addWidget(noRepoInitBtn, 0, Qt::AlignLeft);
    noRepoCard->hide();
    return noRepoCard;
}

QWidget* GitPanelView::buildFilesCard() {
    filesCard = new GitCard(kCardBackground);
    QVBoxLayout* stack = cardStack(filesCard, 12, 6);
    filesHeaderLabel = label(10, QFont::DemiBold, kHeading);
    filesScrollView = new CappedScrollArea(kMaxFilesHeight, filesCard);
    filesStackWidget = new QWidget;
    filesStackWidget->setAutoFillBackground(false);
    // Widgets added to this layout become children of filesStackWidget. refreshLanguage relies on
    // that when it finds the file rows as direct children to re-render them.
    filesStack = new QVBoxLayout(filesStackWidget);
    filesStack->setContentsMargins(0, 0, 0, 0);
    filesStack->setSpacing(2);
    // Keeps the rows packed at the top when the scroll area is taller than they are, instead of
    // spreading them out.
    filesStack->setAlignment(Qt::AlignTop);
    filesScrollView->setWidget(filesStackWidget);
    moreFilesLabel = label(10, QFont::Normal, kSecondary);
    moreFilesLabel->hide();
    stack->addWidget(filesHeaderLabel);
    stack->addWidget(filesScrollView);
    stack->addWidget(moreFilesLabel);
    filesCard->hide();
    return filesCard;
}

QWidget* GitPanelView::buildCommitCard() {
    commitCard = new GitCard(kCardBackground);
    QVBoxLayout* stack = cardStack(commitCard, 12, 8);
    commitHeaderLabel = label(10, QFont::DemiBold, kHeading);
    commitField = new VertCenteredTextField;
    commitField->setLeftPad(10);
    // A commit message is what the user wrote, whole: a line edit would cut a paste at 32,767
    // characters without a word, and the cut message would be committed.
    commitField->setMaxLength(std::numeric_limits<int>::max());
    styleField(commitField, 11, false, 28, false);
    // Return in the field and the save button go through the same saveFromField, so both paths
    // save alike.
    connect(commitField, &QLineEdit::returnPressed, this, &GitPanelView::saveFromField);
    // textEdited fires only on the user's typing, not on setText. Filling the field from a stored
    // draft therefore does not write that draft back through setDraft.
    connect(commitField, &QLineEdit::textEdited, this,
            [this](const QString& text) { actions_->setDraft(text); });
    saveBtn = tintedButton(QString(), 11, QFont::DemiBold, kGreen, 0.12);
    saveBtn->setFixedHeight(30);
    connect(saveBtn, &QPushButton::clicked, this, &GitPanelView::saveFromField);
    // Made without a parent and then placed in its own scroll area, so a long failure message
    // scrolls within a capped height instead of stretching the card.
    feedbackLabel = wrappingLabel(10, QFont::Medium, kFeedbackSuccess, nullptr);
    feedbackScroll = new CappedScrollArea(kMaxFilesHeight, commitCard);
    feedbackScroll->setWidget(feedbackLabel);
    feedbackScroll->installEventFilter(this);
    feedbackScroll->hide();
    undoCommitRow = new QWidget;
    auto* undoRow = new QHBoxLayout(undoCommitRow);
    undoRow->setContentsMargins(0, 0, 0, 0);
    undoRow->setSpacing(6);
    undoCommitLabel = label(10, QFont::Normal, kSecondary, nullptr, true);
    // With the horizontal size hint ignored, a long commit line can never widen the row. The label
    // takes only what the undo button leaves it, through the stretch factor of 1 below.
    undoCommitLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    undoCommitBtn = borderlessButton(QStringLiteral("↩"), 12, QFont::Normal, kIcon);
    undoCommitBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(undoCommitBtn, &QPushButton::clicked, this, [this] { actions_->undoCommitClicked(); });
    undoRow->addWidget(undoCommitLabel, 1);
    undoRow->addWidget(undoCommitBtn);
    undoCommitRow->hide();
    stack->addWidget(commitHeaderLabel);
    stack->addWidget(commitField);
    stack->addWidget(saveBtn);
    stack->addSpacing(4); // 12 after the button instead of 8
    stack->addWidget(feedbackScroll);
    stack->addWidget(undoCommitRow);
    commitCard->hide();
    return commitCard;
}

QWidget* GitPanelView::buildGithubCard() {
    githubCard = new GitCard(kGithubCardBackground);
    // Spacing 0 means the hidden stacks leave no gaps. The sync stack brings its own 8 px top
    // margin, so the gap above it appears only while it is shown.
    QVBoxLayout* outer = cardStack(githubCard, 12, 0);

    githubAuthStack = new QWidget;
    auto* auth = new QVBoxLayout(githubAuthStack);
    auth->setContentsMargins(0, 0, 0, 0);
    auth->setSpacing(8);
    githubAuthTitleLabel = wrappingLabel(11, QFont::Medium, kSecondary);
    tokenField = new QLineEdit;
    tokenField->setEchoMode(QLineEdit::Password); // a token is never shown in clear
    styleField(tokenField, 10.5, true, 26);
    auto* tokenRow = new QHBoxLayout;
    tokenRow->setSpacing(12);
    tokenSaveBtn = tintedButton(QString(), 10, QFont::Medium, kGreen, 0.0);
    tokenLinkBtn = borderlessButton(QString(), 9.5, QFont::Normal, kSecondary);
    connect(tokenSaveBtn, &QPushButton::clicked, this,
            [this] { actions_->saveTokenClicked(tokenField->text()); });
    connect(tokenLinkBtn, &QPushButton::clicked, this, [this] { actions_->openTokenPage(); });
    tokenRow->addWidget(tokenSaveBtn);
    tokenRow->addWidget(tokenLinkBtn);
    tokenRow->addStretch(1);
    auth->addWidget(githubAuthTitleLabel);
    auth->addWidget(tokenField);
    auth->addLayout(tokenRow);

    githubConnectedStack = new QWidget;
    auto* connected = new QVBoxLayout(githubConnectedStack);
    connected->setContentsMargins(0, 0, 0, 0);
    connected->setSpacing(8);
    auto* userRow = new QHBoxLayout;
    userRow->setSpacing(0);
    githubUserLabel = label(11, QFont::DemiBold, kBlue);
    disconnectBtn = borderlessButton(QString(), 9, QFont::Normal, kSecondary);
    connect(disconnectBtn, &QPushButton::clicked, this, [this] { actions_->disconnectClicked(); });
    userRow->addWidget(githubUserLabel);
    userRow->addStretch(1);
    userRow->addWidget(disconnectBtn);
    githubSyncLabel = wrappingLabel(10.5, QFont::Normal, kSecondary);
    uploadBtn = tintedButton(QString(), 11, QFont::DemiBold, kBlue, 0.1);
    uploadBtn->setFixedHeight(30);
    updateBtn = tintedButton(QString(), 11, QFont::Medium, kAmber, 0.1);
    updateBtn->setFixedHeight(28);
    connect(uploadBtn, &QPushButton::clicked, this, [this] { actions_->uploadClicked(); });
    connect(updateBtn, &QPushButton::clicked, this, [this] { actions_->updateClicked(); });
    connected->addLayout(userRow);
    githubSyncStack = new QWidget;
    auto* sync = new QVBoxLayout(githubSyncStack);
    sync->setContentsMargins(0, 8, 0, 0);
    sync->setSpacing(8);
    sync->addWidget(githubSyncLabel);
    sync->addWidget(uploadBtn);
    sync->addWidget(updateBtn);

    outer->addWidget(githubAuthStack);
    outer->addWidget(githubConnectedStack);
    outer->addWidget(githubSyncStack);
    // The card starts in its signed-out form, with only the token entry visible. The connected and
    // sync parts wait to be shown.
    githubConnectedStack->hide();
    githubSyncStack->hide();
    githubCard->hide();
    return githubCard;
}

void GitPanelView::buildNewRepoOverlay() {
    auto* overlay = new QWidget(this);
    // The object name lets the #newRepoOverlay selector below style only the overlay and not the
    // fields and buttons inside it.
    overlay->setObjectName(QStringLiteral("newRepoOverlay"));
    // A plain QWidget paints no stylesheet background or border unless this attribute is set.
    overlay->setAttribute(Qt::WA_StyledBackground);
    theme::setThemedStyleSheet(overlay, [] {
        return QStringLiteral(
                   "#newRepoOverlay { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(theme::css(theme::color(UiRole::sheet)), theme::css(theme::color(UiRole::separator)));
    });
    theme::declareSurface(overlay, UiRole::sheet);
    newRepoOverlay = overlay;
    QVBoxLayout* stack = cardStack(overlay, 16, 10);
    newRepoTitleLabel = wrappingLabel(13, QFont::DemiBold, kText);
    repoNameField = new QLineEdit;
    styleField(repoNameField, 11, true, 28);
    auto* visRow = new QHBoxLayout;
    visRow->setSpacing(12);
    newRepoVisLabel = wrappingLabel(10.5, QFont::Normal, kSecondary);
    newRepoVisLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    repoPublicBtn = new QRadioButton;
    repoPrivateBtn = new QRadioButton;
    for (QRadioButton* radio : {repoPublicBtn, repoPrivateBtn}) {
        radio->setAutoExclusive(false); // repoVisibilityChanged sets both
        radio->setFont(systemFont(10.5));
        theme::setTextInk(radio, kSecondary);
        connect(radio, &QRadioButton::clicked, this, [this, radio] { repoVisibilityChanged(radio); });
    }
    // Private is the choice checked at start. What is sent on Create is `repoIsPrivate_`, which
    // repoVisibilityChanged keeps.
    repoPrivateBtn->setChecked(true);
    visRow->addWidget(newRepoVisLabel);
    visRow->addWidget(repoPublicBtn);
    visRow->addWidget(repoPrivateBtn);
    visRow->addStretch(1);
    repoCreateBtn = tintedButton(QString(), 11, QFont::DemiBold, kGreen, 0.12);
    repoCreateBtn->setFixedHeight(30);
    connect(repoCreateBtn, &QPushButton::clicked, this, [this] {
        // createRepoClicked returns false for an empty name. The button then shakes, and the
        // overlay stays open for the name to be typed.
        if (!actions_->createRepoClicked(repoNameField->text(), repoIsPrivate_)) shake(repoCreateBtn);
    });
    newRepoCancelBtn = tintedButton(QString(), 11, QFont::Medium, kSecondary, 0.12);
    newRepoCancelBtn->setMinimumHeight(26);
    connect(newRepoCancelBtn, &QPushButton::clicked, this, &GitPanelView::cancelNewRepo);
    stack->addWidget(newRepoTitleLabel);
    stack->addWidget(repoNameField);
    stack->addLayout(visRow);
    stack->addWidget(repoCreateBtn);
    stack->addWidget(newRepoCancelBtn);
    overlay->hide();
}

void GitPanelView::refreshLanguage() {
    updateNoRepoCard();
    // Every widget whose words depend on the language is set here. Most buttons and placeholders
    // were built with no text and get their first words from this call.
    noRepoInitBtn->setText(qs(Loc::startTracking()));
    setHeading(filesHeaderLabel, qs(Loc::changedFiles()));
    setHeading(commitHeaderLabel, qs(Loc::whatChanged()));
    commitField->setPlaceholderText(qs(Loc::commitPlaceholder()));
    saveBtn->setText(qs(Loc::save()));
    tokenField->setPlaceholderText(qs(Loc::pasteToken()));
    updateControls(); // the token button's title depends on a check under way
    tokenLinkBtn->setText(qs(Loc::createToken()));
    uploadBtn->setText(qs(Loc::uploadGH()));
    updateBtn->setText(qs(Loc::updateGH()));
    disconnectBtn->setText(qs(Loc::logout()));
    newRepoTitleLabel->setText(qs(Loc::createProject()));
    repoNameField->setPlaceholderText(qs(Loc::projectNamePlaceholder()));
    newRepoVisLabel->setText(qs(Loc::visibility()));
    repoPublicBtn->setText(qs(Loc::public_()));
    repoPrivateBtn->setText(qs(Loc::private_()));
    newRepoCancelBtn->setText(qs(Loc::cancel()));
    setStatusText();
    showMoreFiles();
    // The rows' status words, and a feedback line on show, in the new language.
    for (ClickableFileRow* row :
         filesStackWidget->findChildren<ClickableFileRow*>(Qt::FindDirectChildrenOnly))
        row->marqueeLabel()->setAttributedText(fileRowText(row->entry));
    // Re-renders the feedback line only while it is on show. A hidden one gets its words when it
    // is next shown.
    if (actions_->feedbackVisible()) showFeedback();
    // The sync line is rebuilt from the counts of the repository shown, so it follows the new
    // language without a fresh git call.
    if (model_->syncLine()) {
        const auto& shown = model_->shown();
        showSyncLine(syncLineFor(shown.hasUpstream, shown.ahead, shown.behind));
    }
    updateGithubCard();
}
