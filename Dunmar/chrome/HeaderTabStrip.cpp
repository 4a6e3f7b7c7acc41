// The tab strip of the header bar: building it from the pushed arrays, dragging tabs to new slots
// and renaming a tab in place.
#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/HeaderBarView.h"
#include "chrome/HorizontalScrollArea.h"
#include "chrome/HoverButton.h"
#include "chrome/TabItemView.h"
#include "chrome/TabSlots.h"
#include "chrome/TextShaping.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QWheelEvent>
#include <cmath>

void HeaderBarView::updateTabs(int count, int activeIndex, const QStringList& titles,
                               const QList<QColor>& colors, const QList<bool>& bellFlags) {
    // While a tab is dragged or renamed the strip must stay as it is; these values are dropped.
    if (draggedTab_ || editingTabIndex_) return;
    count = std::max(count, 0);
    if (count == lastCount_ && activeIndex == lastActiveIndex_ && colors == lastColors_ &&
        bellFlags == lastBellFlags_) {
        if (titles == lastTitles_) return;
        // Only titles changed (shells that moved to other folders, as each of many restored
        // shells does once it runs): the tabs take their new titles where they stand. Rebuilding
        // every tab for each would cost time in proportion to all the tabs, for every shell.
        if (retitleTabs(titles)) return;
    }

    const int previousCount = lastCount_;
    lastCount_ = count;
    lastActiveIndex_ = activeIndex;
    lastTitles_ = titles;
    lastColors_ = colors;
    lastBellFlags_ = bellFlags;
    lastScrollWidth_ = stripWidth_;

    // The click that led here may still be running inside one of these tabs: let them go later.
    for (const QPointer<TabItemView>& old : tabItems_) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    tabItems_.clear();
    currentTabW_ = tabWidthFor(count);

    QPointer<HeaderBarView> self(this);
    for (int i = 0; i < count; ++i) {
        const QString title = i < titles.size() ? titles[i] : QStringLiteral("~");
        const QColor color =
            (i < colors.size() && colors[i].isValid()) ? colors[i] : theme::color(UiRole::icon);
        const bool bell = i < bellFlags.size() && bellFlags[i];
        auto* tab = new TabItemView(i, title, i == activeIndex, count != 1, color, bell, tabContainer_);
        tab->onClick = [self, i] {
            if (self && self->onTabClicked) self->onTabClicked(i);
        };
        tab->onClose = [self, i] {
            if (self && self->onCloseTab) self->onCloseTab(i);
        };
        tab->onDoubleClick = [self, title](int k) {
            if (self) self->startEditingTab(k, title);
        };
        tab->onDragMoved = [self](int k, qreal dx) {
            if (self) self->handleDragMoved(k, dx);
        };
        tab->onDragEnded = [self](int k) {
            if (self) self->handleDragEnded(k);
        };
        tab->setGeometry(static_cast<int>(pitch() * i), 0, static_cast<int>(currentTabW_), kTabHeight);
        if (previousCount < count && i == activeIndex) {
            chrome::setWidgetAlpha(tab, 0.0);
            chrome::fadeWidget(tab, 1.0, kNewTabFadeMs, chrome::easeOutCurve());
        }
        tab->show();
        tabItems_ << tab;
    }
    tabContainer_->resize(static_cast<int>(pitch() * count), kTabHeight);

    // The active tab comes into view, whole.
    layoutTabStrip();
    if (activeIndex >= 0 && activeIndex < count) {
        if (activeIndex < firstTab_) firstTab_ = activeIndex;
        if (activeIndex >= firstTab_ + shownTabs_) firstTab_ = activeIndex - shownTabs_ + 1;
        layoutTabStrip();
    }
}

bool HeaderBarView::retitleTabs(const QStringList& titles) {
    if (tabItems_.size() != lastCount_) return false;
    for (const QPointer<TabItemView>& tab : tabItems_)
        if (!tab) return false;
    const QPointer<HeaderBarView> self(this);
    for (int i = 0; i < lastCount_; ++i) {
        const QString title = i < titles.size() ? titles[i] : QStringLiteral("~");
        const QString before = i < lastTitles_.size() ? lastTitles_[i] : QStringLiteral("~");
        if (title == before) continue;
        TabItemView* tab = tabItems_[i];
        tab->setTitle(title);
        tab->onDoubleClick = [self, title](int k) {
            if (self) self->startEditingTab(k, title);
        };
    }
    lastTitles_ = titles;
    return true;
}

int HeaderBarView::overflowSignWidth(int count) {
    // A sign stands for at most all tabs but one; its title is drawn as HoverButton draws it.
    const QString widest =
        QStringLiteral("\u2039") + QString(QString::number(std::max(count - 1, 0)).size(), u'0');
    const QFontMetricsF fm(chrome::fontForText(chrome::monoFont(10, QFont::Medium), widest));
    return std::max(kOverflowSignWidth, static_cast<int>(std::ceil(fm.horizontalAdvance(widest))) + 12);
}

qreal HeaderBarView::tabWidthFor(int count) const {
    const qreal all = count * (kTabWidth + kTabGap) - kTabGap;
    if (count <= 0 || all <= stripWidth_) return kTabWidth;
    // Between the two signs at least one tab fits, narrowed down to a width that still shows the
    // start of its title beside its close button.
    const qreal room = stripWidth_ - 2 * (overflowSignWidth(count) + kTabGap);
    return std::clamp<qreal>(room, kMinTabWidth, kTabWidth);
}

void HeaderBarView::layoutTabStrip() {
    const int n = static_cast<int>(tabItems_.size());
    const int y = (height() - kTabHeight) / 2;
    const int all = n > 0 ? static_cast<int>(std::lround(pitch() * n - kTabGap)) : 0;
    const bool overflow = all > stripWidth_;
    int left = kStripLeft;
    int width = stripWidth_;
    const int signWidth = overflowSignWidth(n);
    if (overflow) {
        const int room = std::max(0, stripWidth_ - 2 * (signWidth + kTabGap));
        // In a window too narrow for even one tab beside the signs none shows rather than a cut one;
        // the signs still count them all.
        shownTabs_ = std::clamp(static_cast<int>((room + kTabGap) / pitch()), 0, n);
        firstTab_ = std::clamp(firstTab_, 0, n - std::max(shownTabs_, 1));
        left = kStripLeft + signWidth + kTabGap;
        width = shownTabs_ > 0 ? std::min(room, static_cast<int>(std::lround(pitch() * shownTabs_ - kTabGap)))
                               : 0;
    } else {
        shownTabs_ = n;
        firstTab_ = 0;
    }
    tabScrollView_->setGeometry(left, y, width, kTabHeight);
    tabScrollView_->setScrollX(static_cast<int>(std::lround(pitch() * firstTab_)));
    const int hiddenLeft = overflow ? firstTab_ : 0;
    const int hiddenRight = overflow ? n - firstTab_ - shownTabs_ : 0;
    const struct {
        HoverButton* sign;
        int hidden;
        QString text;
        int x;
    } signs[] = {
        {overflowLeft_, hiddenLeft, QStringLiteral("\u2039%1").arg(hiddenLeft), kStripLeft},
        {overflowRight_, hiddenRight, QStringLiteral("%1\u203a").arg(hiddenRight), left + width + kTabGap},
    };
    for (const auto& s : signs) {
        s.sign->setVisible(overflow);
        if (!overflow) continue;
        // A sign with nothing beyond it stays in its place, empty, so that the tabs do not shift.
        s.sign->setTitle(s.hidden > 0 ? s.text : QString());
        s.sign->setEnabled(s.hidden > 0);
        s.sign->setFrame(QRect(s.x, y, signWidth, kTabHeight));
        s.sign->raise();
    }
}

void HeaderBarView::scrollTabs(int by) {
    const int n = static_cast<int>(tabItems_.size());
    const int first = std::clamp(firstTab_ + by, 0, std::max(0, n - std::max(shownTabs_, 1)));
    if (first == firstTab_) return;
    firstTab_ = first;
    layoutTabStrip();
}

void HeaderBarView::forceRefresh() {
    // Rebuilding now would only be dropped; the end of the drag or rename refreshes anyway.
    if (draggedTab_ || editingTabIndex_) return;
    const int count = lastCount_;
    const QStringList titles = lastTitles_;
    const QList<QColor> colors = lastColors_;
    const QList<bool> bells = lastBellFlags_;
    lastCount_ = 0;
    updateTabs(count, lastActiveIndex_, titles, colors, bells);
}

TabItemView* HeaderBarView::tabWithIndex(int index) const {
    for (const QPointer<TabItemView>& tab : tabItems_)
        if (tab && tab->tabIndex() == index) return tab;
    return nullptr;
}

void HeaderBarView::slideTab(TabItemView* tab, qreal x, int durationMs, bool easeInOut,
                             std::function<void()> done) {
    if (auto* running =
            tab->findChild<QPropertyAnimation*>(QStringLiteral("slide"), Qt::FindDirectChildrenOnly)) {
        running->stop();
        delete running;
    }
    auto* slide = new QPropertyAnimation(tab, "pos", tab);
    slide->setObjectName(QStringLiteral("slide"));
    slide->setEndValue(QPoint(static_cast<int>(std::lround(x)), tab->y()));
    slide->setDuration(durationMs);
    slide->setEasingCurve(easeInOut ? chrome::easeInOutCurve() : chrome::easeOutCurve());
    connect(slide, &QPropertyAnimation::finished, this, [slide, done] {
        slide->deleteLater();
        if (done) done();
    });
    slide->start();
}

void HeaderBarView::handleDragMoved(int tabIndex, qreal deltaX) {
    const int n = static_cast<int>(tabItems_.size());
    if (!draggedTab_) {
        TabItemView* tab = tabWithIndex(tabIndex);
        if (!tab) return;
        draggedTab_ = tab;
        dragCurrentSlot_ = tabIndex;
        dragTabOrigX_ = pitch() * tabIndex;
        dragSlotOrder_.clear();
        for (int i = 0; i < n; ++i) dragSlotOrder_ << i;
        tab->raise();
    }
    const qreal x = tabslots::clampedX(dragTabOrigX_, deltaX, pitch(), n);
    draggedTab_->move(static_cast<int>(std::lround(x)), draggedTab_->y());

    const int slot = tabslots::slotFor(x, currentTabW_, pitch(), n);
    if (slot == dragCurrentSlot_) return;
    dragSlotOrder_ = tabslots::moved(dragSlotOrder_, dragCurrentSlot_, slot, draggedTab_->tabIndex());
    for (int position = 0; position < dragSlotOrder_.size(); ++position) {
        TabItemView* tab = tabWithIndex(dragSlotOrder_[position]);
        if (tab && tab != draggedTab_) slideTab(tab, pitch() * position, kSlideMs, true);
    }
    dragCurrentSlot_ = slot;
}

void HeaderBarView::handleDragEnded(int tabIndex) {
    if (!draggedTab_) return;
    const int finalSlot = dragCurrentSlot_;
    TabItemView* tab = draggedTab_;
    draggedTab_ = nullptr;
    dragSlotOrder_.clear();
    const bool moved = finalSlot != tabIndex;
    QPointer<HeaderBarView> self(this);
    slideTab(tab, pitch() * finalSlot, kSettleMs, false, [self, moved] {
        if (self && moved) self->forceRefresh();
    });
    if (moved && onReorderTab) onReorderTab(tabIndex, finalSlot);
}

void HeaderBarView::startEditingTab(int index, const QString& currentTitle) {
    finishEditingTab();
    TabItemView* tab = tabWithIndex(index);
    // Recording the index without a field would leave the strip frozen: updateTabs drops every
    // push while a rename is open, and nothing could close this one.
    if (!tab) return;
    editingTabIndex_ = index;

    auto* field = new QLineEdit(tabContainer_);
    field->setText(currentTitle);
    field->setFont(chrome::monoFont(10, QFont::Medium));
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field is a sheet in the theme's colours, with text and caret in its text colour (Qt draws
    // the caret in the text colour), framed in the tab's own colour.
    const QColor border = chrome::withAlpha(tab->tabColor(), 0.6);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 3px; padding: 0 2px; selection-background-color: %4;"
                                        " selection-color: %2; }")
                             .arg(theme::css(theme::solid(UiRole::sheet)),
                                  theme::css(theme::color(UiRole::text)), theme::css(border),
                                  theme::css(theme::color(UiRole::selection))));
    theme::declareSurface(field, UiRole::sheet);
    field->setGeometry(tab->geometry().adjusted(2, 0, -2, 0));
    field->installEventFilter(this);
    editField_ = field;
    field->show();
    field->raise();
    field->selectAll();
    field->setFocus(Qt::OtherFocusReason);
}

void HeaderBarView::removeEditField() {
    QLineEdit* field = editField_;
    editingTabIndex_.reset();
    editField_ = nullptr;
    if (!field) return;
    field->removeEventFilter(this);
    field->hide();
    field->deleteLater();
}

void HeaderBarView::finishEditingTab() {
    if (!editingTabIndex_ || !editField_) return;
    const int index = *editingTabIndex_;
    const QString name = editField_->text().trimmed();
    removeEditField();
    if (onTabRenamed) onTabRenamed(index, name.isEmpty() ? std::nullopt : std::optional<QString>(name));
    forceRefresh();
}

void HeaderBarView::cancelEditingTab() {
    if (!editingTabIndex_) return;
    removeEditField();
    forceRefresh();
}

bool HeaderBarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabScrollView_->viewport() && event->type() == QEvent::Wheel) {
        const QPoint turn = static_cast<QWheelEvent*>(event)->angleDelta();
        const int delta = std::abs(turn.x()) >= std::abs(turn.y()) ? turn.x() : turn.y();
        if (delta != 0) scrollTabs(delta > 0 ? -1 : 1);
        return true;
    }
    if (watched == editField_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                finishEditingTab();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                cancelEditingTab();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            finishEditingTab();
        }
    }
    return QWidget::eventFilter(watched, event);
}
