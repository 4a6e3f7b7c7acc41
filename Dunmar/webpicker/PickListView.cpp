/*
 * Builds the picks block and keeps its rows in step with the pick list model. The model's added,
 * keptUnreadable, removed and cleared signals append, drop or empty rows in a stack inside the
 * scrolling view, and each row's callbacks are wired back to the model's highlight, style, remove
 * and screenshot requests. The heading, separator and reset-marks button show once a row or
 * unreadable line is added, and hide again only when the rows are cleared. Layout is done by hand:
 * the owner calls place, and layoutBlock sets every child's geometry from the block's width. The
 * feedback line keeps a LocText rather than a string, so relabel can redraw it in a new language.
 */
#include "webpicker/PickListView.h"

#include "chrome/ChromeStyle.h"
#include "chrome/FlippedClipView.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "webpicker/PageText.h"
#include "webpicker/PickListModel.h"
#include "webpicker/PickRowView.h"
#include "webpicker/SidebarStyle.h"
#include "webpicker/WebPickerSidebarView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace sidebarstyle;

namespace {

// Looks up the translated text for `key` in the current language, as a QString.
QString loc(const char* key) {
    return QString::fromStdString(Loc::t(key));
}

} // namespace

PickListView::PickListView(PickListModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    headerLabel_ =
        textLabel(loc("picks"), chrome::systemFont(8.5, QFont::Medium), UiRole::secondaryText, this);
    clearBtn_ = textButton(loc("resetMarks"), chrome::systemFont(8.5), UiRole::secondaryText, this);
    separator_ = line(UiRole::separator, this);
    // An empty list shows no heading; addRow and addUnreadableRow turn it on.
    setHeaderShown(false);
    scrollView_ = new FlippedClipView(this);
    stack_ = new QWidget;
    stackLayout_ = new QVBoxLayout(stack_);
    stackLayout_->setContentsMargins(0, 0, 0, 0);
    // Rows sit 2 px apart, flush with the scrolling view's edges.
    stackLayout_->setSpacing(2);
    // Rows take the list's whole width (a leading alignment would shrink them to their hint).
    stackLayout_->setAlignment(Qt::AlignTop);
    // The stack becomes the scrolling view's content; rows() reads the rows back through
    // stackLayout_, not through the view.
    scrollView_->setDocument(stack_);
    feedbackLabel_ =
        textLabel(QString(), chrome::systemFont(9.5, QFont::Medium), WebPickerSidebarView::tealInk(), this);
    // Hidden until a copy or screenshot has something to report.
    feedbackLabel_->hide();

    QObject::connect(clearBtn_, &QPushButton::clicked, &model_, &PickListModel::resetMarks);
    QObject::connect(&model_, &PickListModel::added, this, &PickListView::addRow);
    QObject::connect(&model_, &PickListModel::keptUnreadable, this, &PickListView::addUnreadableRow);
    QObject::connect(&model_, &PickListModel::removed, this, &PickListView::removeRow);
    QObject::connect(&model_, &PickListModel::cleared, this, &PickListView::clearRows);
    // A new picking run clears any leftover feedback line; when picking stops, the line stays
    // until its timer hides it.
    QObject::connect(&model_, &PickListModel::pickingChanged, this, [this](bool picking) {
        if (picking) hideFeedback();
    });
    // The markup carried by the signal is not used here; the line only reports it as copied.
    QObject::connect(&model_, &PickListModel::picked, this, [this] { showCopiedFeedback(); });
}

PickListView::~PickListView() {
    // The rows call into this view; they go while all of it is still there.
    delete scrollView_;
    scrollView_ = nullptr;
}

// Collects the PickRowView widgets in layout order; the red unreadable lines share the layout and
// fail the cast, so an index here can differ from the layout's index.
QList<PickRowView*> PickListView::rows() const {
    QList<PickRowView*> rows;
    for (int i = 0; i < stackLayout_->count(); ++i)
        if (auto* row = qobject_cast<PickRowView*>(stackLayout_->itemAt(i)->widget())) rows << row;
    return rows;
}

// True only when all three heading parts are visible; isHidden reads each widget's own flag, so it
// answers the same while the whole block is hidden.
bool PickListView::isHeaderShown() const {
    return !headerLabel_->isHidden() && !separator_->isHidden() && !clearBtn_->isHidden();
}

void PickListView::setHeaderShown(bool shown) {
    headerLabel_->setVisible(shown);
    separator_->setVisible(shown);
    clearBtn_->setVisible(shown);
}

// Re-reads every translated text after a language change: the heading, each unreadable line (found
// by its object name), the button and, when one is set, the feedback line. Layout follows because
// the texts' widths change.
void PickListView::relabel() {
    headerLabel_->setText(loc("picks"));
    for (QLabel* unreadable : stack_->findChildren<QLabel*>(QStringLiteral("unreadablePick")))
        unreadable->setText(loc("pickUnreadable"));
    clearBtn_->setText(loc("resetMarks"));
    if (!feedback_.isEmpty()) feedbackLabel_->setText(feedback_());
    layoutBlock();
}

void PickListView::addRow(const PickEntry& entry) {
    // Rows live inside this view and run their callbacks themselves: both are there when one runs.
    auto* row = new PickRowView(entry, stack_);
    // Copied into the lambdas: the entry is only a reference for the length of this call.
    const qint64 id = entry.id;
    const QString hex = entry.hex;
    const QString selector = entry.selector;
    // The too-long count comes from the entry, since the row's right-click callback passes markup,
    // selector, text and XPath but not that count.
    row->onRightClick = [this, id, tooLong = entry.selectorTooLong](QString html, QString sel, QString text,
                                                                    QString xpath, QPoint at) {
        showMenu(html, sel, text, xpath, tooLong, id, at);
    };
    // The style reply comes later from the page; the guard drops it when the row has been removed
    // or cleared in the meantime.
    const QPointer<PickRowView> guard(row);
    row->onStylesRequested = [this, guard](qint64 pickId) {
        model_.fetchComputedStyle(pickId, [guard](const QString& style) {
            if (guard) guard->showStyles(style);
        });
    };
    row->onHighlight = [this, id, hex, selector] { model_.highlight(id, hex, selector); };
    row->onUnhighlight = [this, id] { model_.unhighlight(id); };
    row->onCopied = [this] { showCopiedFeedback(); };
    row->onRemove = [this, id] { model_.remove(id); };
    // Appended at the end, so rows keep the order in which the model adds them.
    stackLayout_->addWidget(row);
    row->show();
    setHeaderShown(true);
}

void PickListView::addUnreadableRow() {
    QLabel* label = textLabel(loc("pickUnreadable"), chrome::systemFont(9), UiRole::red, stack_);
    // relabel finds these lines by this name. They have no pick id, so removeRow never takes one
    // away; only clearRows does.
    label->setObjectName(QStringLiteral("unreadablePick"));
    label->setWordWrap(true);
    label->setContentsMargins(4, 4, 4, 4);
    stackLayout_->addWidget(label);
    label->show();
    setHeaderShown(true);
}

// Removes every row with that id, not just the first. Each row is hidden at once and deleted
// later, because a removal can start inside the row's own × click.
void PickListView::removeRow(qint64 id) {
    for (PickRowView* row : rows()) {
        if (row->currentPickId() != id) continue;
        stackLayout_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
}

void PickListView::clearRows() {
    // Takes items from the front until the layout is empty, freeing each one; its widget, row or
    // unreadable line, is hidden and deleted later.
    while (QLayoutItem* item = stackLayout_->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    setHeaderShown(false);
}

void PickListView::showMenu(const QString& html, const QString& selector, const QString& innerText,
                            const QString& xpath, qint64 selectorTooLong, qint64 pickId, const QPoint& at) {
    // One menu at a time: an earlier menu still open is deleted later. WA_DeleteOnClose frees each
    // menu when it closes, which also turns menu_ null.
    if (menu_) menu_->deleteLater();
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<PickListView> self(this);
    // Adds an action that copies `text`; the text is captured by value, so the action keeps it
    // after showMenu returns.
    auto copyItem = [&](const QString& title, const QString& text) {
        QAction* action = menu_->addAction(title);
        QObject::connect(action, &QAction::triggered, this, [self, text] {
            if (self) self->copyText(text);
        });
        return action;
    };
    // outerHTML is shown checked; it is the same markup a left click on the row copies.
    QAction* outer = copyItem(QStringLiteral("outerHTML"), html);
    outer->setCheckable(true);
    outer->setChecked(true);
    copyItem(QStringLiteral("innerText"), innerText);
    if (selector.isEmpty() && selectorTooLong > 0) {
        // Every selector that leads to the element was longer than a selector may be: the item
        // says so in place of one.
        menu_->addAction(qs(Loc::pickSelectorTooLong(selectorTooLong, pagetext::kMaxPathChars)))
            ->setEnabled(false);
    } else {
        // An empty selector with a too-long count of 0 still gets this item; choosing it then
        // shows the not-available line.
        copyItem(qs(Loc::pickCssSelector()), selector);
    }
    // An empty XPath also ends in the not-available line rather than an empty clipboard.
    copyItem(QStringLiteral("XPath"), xpath);
    menu_->addSeparator();
    QAction* shot = menu_->addAction(loc("webPickerCopyScreenshot"));
    // The screenshot is asked for by pick id, not through the row, so the row may be gone by the
    // time it is chosen.
    QObject::connect(shot, &QAction::triggered, this, [self, pickId] {
        if (self) self->copyScreenshot(pickId);
    });
    // The menu closes with the pointer on it or elsewhere (an item chosen, a click outside): the row
    // it was opened on gets no leave event then, and would keep its tint on the page.
    QObject::connect(menu_, &QMenu::aboutToHide, this, [this, pickId] {
        for (PickRowView* row : rows())
            if (row->currentPickId() == pickId) row->leaveUnlessPointed();
    });
    // popup does not block; the menu lives until it closes.
    menu_->popup(at);
}

void PickListView::copyText(const QString& text) {
    // Empty text leaves the clipboard as it was and shows "not available" for kNotAvailableMs
    // (2000 ms).
    if (text.isEmpty()) return showFeedback(Loc::pickNotAvailable, kNotAvailableMs);
    QGuiApplication::clipboard()->setText(text);
    showCopiedFeedback();
}

void PickListView::copyScreenshot(qint64 pickId) {
    // The capturing line gets no timer: it stays until the reply replaces it with copied or
    // not-visible feedback for 2500 ms.
    feedback_ = Loc::pickCapturing;
    feedbackLabel_->setText(feedback_());
    feedbackLabel_->show();
    layoutBlock();
    const QPointer<PickListView> self(this);
    model_.captureScreenshot(pickId, [self](std::optional<QImage> image) {
        // The view may be destroyed before the page answers.
        if (!self) return;
        if (image) {
            QGuiApplication::clipboard()->setImage(*image);
            self->showFeedback(Loc::pickScreenshotCopied, kCopiedFeedbackMs);
        } else {
            self->showFeedback(Loc::pickNotVisible, kCopiedFeedbackMs);
        }
    });
}

void PickListView::showFeedback(const LocText& text, int hideAfterMs) {
    // feedback_ keeps the text's source so relabel can redraw it; layoutBlock resizes the label,
    // because its size hint follows the text.
    feedback_ = text;
    feedbackLabel_->setText(text());
    feedbackLabel_->show();
    layoutBlock();
    // The timer is tied to this view, so it does not run once the view is gone.
    QTimer::singleShot(hideAfterMs, this, [this] { feedbackLabel_->hide(); });
}

void PickListView::showCopiedFeedback() {
    showFeedback(Loc::pickCopied, kCopiedFeedbackMs);
}

void PickListView::hideFeedback() {
    feedbackLabel_->hide();
}

int PickListView::listTop() const {
    // Heading top 8, the label, 5 px, the 1 px separator, 5 px: with a 12 px label the list starts
    // at 31.
    return 8 + headerLabel_->sizeHint().height() + 5 + 1 + 5;
}

void PickListView::place(int top, int width, int listHeight) {
    listHeight_ = listHeight;
    // Laid out at once: a hidden parent gets its resize events only when it is shown.
    setGeometry(0, top, width, listTop() + listHeight_ + 6 + feedbackLabel_->sizeHint().height());
    layoutBlock();
}

void PickListView::layoutBlock() {
    const int w = width();
    // The separator and list keep 10 px on each side, clamped at 0 for a very narrow block.
    const int inner = std::max(0, w - 20);
    const QSize header = headerLabel_->sizeHint();
    headerLabel_->setGeometry(12, 8, header.width(), header.height());
    const QSize clear = clearBtn_->sizeHint();
    const int headerMid = headerLabel_->geometry().center().y();
    // The button's right edge is 10 px in, and it is centred on the heading label's middle.
    clearBtn_->setGeometry(w - 10 - clear.width(), headerMid - clear.height() / 2, clear.width(),
                           clear.height());
    // geometry().bottom() is top + height − 1, hence the + 1; this puts the separator 5 px under
    // the label, matching listTop's sum.
    separator_->setGeometry(10, headerLabel_->geometry().bottom() + 1 + 5, inner, 1);
    scrollView_->setGeometry(10, listTop(), inner, listHeight_);
    const QSize feedback = feedbackLabel_->sizeHint();
    // The feedback line sits 6 px under the list, in line with the heading.
    feedbackLabel_->setGeometry(12, scrollView_->geometry().bottom() + 1 + 6, feedback.width(),
                                feedback.height());
}
