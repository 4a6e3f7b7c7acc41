/*
 * Builds and drives one file row: a marquee label stretched across it, a fixed ignore button at
 * its right, and a rounded hover fill. Enter and leave events set hovered_, show or hide the
 * button and repaint. Left presses call onClick. The button and the context menu's one action both
 * go through ignoreBtnClicked to onIgnore, so either does nothing while that callback is empty.
 */
#include "git/ClickableFileRow.h"

#include "chrome/SidebarContextMenu.h"
#include "git/GitPanelStyle.h"
#include "git/MarqueeLabel.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

ClickableFileRow::ClickableFileRow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);
    marqueeLabel_ = new MarqueeLabel(this);
    ignoreBtn_ = gitstyle::borderlessButton(QStringLiteral("✕"), 9, QFont::Normal, gitstyle::kIcon, this);
    ignoreBtn_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // 16 pixels inside the 18-pixel row, which has no vertical margins.
    ignoreBtn_->setFixedHeight(kHeight - 2);
    // The button shows while the pointer is over the row and keeps its place when it does not. It is
    // hidden rather than made transparent through an effect: an effect inside the panel's own fade
    // cannot be drawn.
    QSizePolicy keepsItsPlace = ignoreBtn_->sizePolicy();
    // Without keeping its size when hidden, the button's width would go to the label, and the text
    // would shift each time the pointer crossed the row.
    keepsItsPlace.setRetainSizeWhenHidden(true);
    ignoreBtn_->setSizePolicy(keepsItsPlace);
    ignoreBtn_->hide();
    connect(ignoreBtn_, &QPushButton::clicked, this, &ClickableFileRow::ignoreBtnClicked);
    row->addWidget(marqueeLabel_, 1);
    row->addWidget(ignoreBtn_, 0, Qt::AlignVCenter);
}

bool ClickableFileRow::isIgnoreButtonShown() const {
    return !ignoreBtn_->isHidden();
}

void ClickableFileRow::ignoreBtnClicked() {
    if (onIgnore) onIgnore();
}

void ClickableFileRow::mousePressEvent(QMouseEvent* event) {
    // Only a left press calls onClick and is kept here; any other press goes to QWidget's own
    // handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (onClick) onClick();
}

void ClickableFileRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    ignoreBtn_->show();
    update();
}

void ClickableFileRow::leaveEvent(QEvent*) {
    hovered_ = false;
    ignoreBtn_->hide();
    update();
}

std::unique_ptr<QMenu> ClickableFileRow::contextMenu() {
    // A row with no onIgnore returns no menu, so the click falls through to the panel's menu.
    if (!onIgnore) return nullptr;
    auto menu = std::make_unique<QMenu>();
    QAction* ignore = menu->addAction(qs(Loc::gitIgnoreAdd()));
    connect(ignore, &QAction::triggered, this, &ClickableFileRow::ignoreBtnClicked);
    return menu;
}

void ClickableFileRow::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = contextMenu();
    // Without a menu of its own the click goes on to the panel's.
    event->setAccepted(menu != nullptr);
    popUpMenu(std::move(menu), event->globalPos());
}

void ClickableFileRow::paintEvent(QPaintEvent*) {
    // A row that is not hovered paints nothing of its own.
    if (!hovered_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 3, 3);
    p.fillPath(path, theme::color(UiRole::controlHover));
}
