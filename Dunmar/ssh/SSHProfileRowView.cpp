#include "ssh/SSHProfileRowView.h"

#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/ElidedLabel.h"
#include "platform/PlainText.h"
#include "ssh/SSHPanelStyle.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using chrome::ElidedLabel;

SSHProfileRowView::SSHProfileRowView(const SSHProfile& profile, bool readable, int rowIndex,
                                     const theme::Ink& accent, QWidget* parent)
    : QWidget(parent), rowIndex_(rowIndex), accent_(accent) {
    setupRow(profile, readable);
}

void SSHProfileRowView::setupRow(const SSHProfile& profile, bool readable) {
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 7, 0, 0);
    texts->setSpacing(0);
    QString name = profile.label.isEmpty() ? profile.host : profile.label;
    if (name.isEmpty()) name = QStringLiteral("?");
    auto* nameLabel = new ElidedLabel(name, chrome::systemFont(10, QFont::Medium), UiRole::text, this);
    nameLabel->setObjectName(QStringLiteral("name"));
    texts->addWidget(nameLabel);
    texts->addSpacing(2);
    // A stored profile that would type controls or options into the shell, that ssh would refuse
    // or read otherwise, or one that could not be read, is shown as invalid, in red, with the reason
    // under the pointer, and its connect button is off.
    const std::optional<SSHRefusal> problem = readable ? profile.problem() : std::nullopt;
    const bool valid = readable && !problem;
    const theme::Ink detailColor = valid ? UiRole::secondaryText : UiRole::red;
    const QString detailText = readable ? profile.connectionText() : sshstyle::text("sshUnreadableProfile");
    auto* detail = new ElidedLabel(detailText, chrome::monoFont(8), detailColor, this);
    detail->setObjectName(QStringLiteral("detail"));
    texts->addWidget(detail);
    if (readable && !profile.keyFile.isEmpty()) {
        texts->addSpacing(1);
        // The last component of the path as written: "~" stays unexpanded here.
        const QString last = QFileInfo(QDir::cleanPath(profile.keyFile)).fileName();
        auto* key = new ElidedLabel(QStringLiteral("\u26BF ") + last, chrome::monoFont(7),
                                    UiRole::secondaryText, this);
        key->setObjectName(QStringLiteral("key"));
        key->setToolTip(plaintext::toolTip(profile.keyFile));
        texts->addWidget(key);
    }
    texts->addStretch(1);
    // As tall as its lines need at the desktop's font size, and never lower than the 44 of the
    // design: a fixed height cut the key line and the descenders of larger text.
    setFixedHeight(std::max(44, texts->sizeHint().height() + 5));

    connectBtn_ = sshstyle::flatButton(QStringLiteral("\u25B6"), chrome::systemFont(10), accent_, this);
    connectBtn_->setToolTip(sshstyle::text("tooltipSSHConnect"));
    connectBtn_->setFixedWidth(22);
    if (!valid) {
        connectBtn_->setEnabled(false);
        chrome::setWidgetAlpha(connectBtn_, 0.35);
        setToolTip(readable ? plaintext::toolTip(refusalText(*problem))
                            : sshstyle::text("sshUnreadableProfileTip"));
        connectBtn_->setToolTip(toolTip());
    }
    editBtn_ = sshstyle::flatButton(QStringLiteral("\u270E"), chrome::systemFont(10), UiRole::icon, this);
    editBtn_->setToolTip(sshstyle::text("tooltipEdit"));
    editBtn_->setFixedWidth(18);
    deleteBtn_ = sshstyle::flatButton(QStringLiteral("\u2715"), chrome::systemFont(9), UiRole::icon, this);
    deleteBtn_->setToolTip(sshstyle::text("tooltipDelete"));
    deleteBtn_->setFixedWidth(18);
    editFade_ = new QGraphicsOpacityEffect(editBtn_);
    editFade_->setOpacity(0);
    editBtn_->setGraphicsEffect(editFade_);
    deleteFade_ = new QGraphicsOpacityEffect(deleteBtn_);
    deleteFade_->setOpacity(0);
    deleteBtn_->setGraphicsEffect(deleteFade_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(0);
    row->addLayout(texts, 1);
    row->addSpacing(4);
    row->addWidget(connectBtn_, 0, Qt::AlignVCenter);
    row->addSpacing(2);
    row->addWidget(editBtn_, 0, Qt::AlignVCenter);
    row->addSpacing(2);
    row->addWidget(deleteBtn_, 0, Qt::AlignVCenter);

    connect(connectBtn_, &QPushButton::clicked, this, [this] {
        if (onConnect) onConnect(rowIndex_);
    });
    connect(editBtn_, &QPushButton::clicked, this, [this] {
        if (onEdit) onEdit(rowIndex_);
    });
    connect(deleteBtn_, &QPushButton::clicked, this, [this] {
        if (onDelete) onDelete(rowIndex_);
    });
}

double SSHProfileRowView::hoverButtonsOpacity() const {
    return editFade_->opacity();
}

void SSHProfileRowView::fadeHoverButtons(double to) {
    for (QGraphicsOpacityEffect* effect : {editFade_, deleteFade_}) {
        auto* animation = new QPropertyAnimation(effect, "opacity", this);
        animation->setDuration(kHoverFadeMs);
        animation->setEndValue(to);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void SSHProfileRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // Only while the window has the focus, as the other hover looks of the window.
    if (window() && !window()->isActiveWindow()) return;
    hovered_ = true;
    update();
    fadeHoverButtons(1.0);
}

void SSHProfileRowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!hovered_) return;
    hovered_ = false;
    update();
    fadeHoverButtons(0.0);
}

void SSHProfileRowView::paintEvent(QPaintEvent*) {
    if (!hovered_) return;
    QPainter p(this);
    p.fillRect(rect(), theme::color(UiRole::controlHover));
}
