/*
 * Keeps one window's sheets and questions, and tells its toast stack whether a sheet covers the
 * window. Sheets are held as weak pointers and pruned in sheetsChanged(), which runs whenever a
 * sheet is added, released, shown, hidden, moved to another parent or destroyed. It sets the
 * toasts' covering and, while questions wait, schedules presentWaiting() for a later turn of the
 * event loop. ask() puts a question up at once only when none is on show and none waits; otherwise
 * it hides the question and queues it with its present function.
 */
#include "chrome/MessageLayer.h"

#include "chrome/AnswerKeys.h"
#include "chrome/ToastStack.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>

MessageLayer::MessageLayer(QWidget* host)
    : QObject(host), host_(host), toasts_(new ToastStack(host)), answerKeys_(std::make_unique<AnswerKeys>()) {
    setObjectName(QStringLiteral("messageLayer"));
}

MessageLayer::~MessageLayer() = default;

MessageLayer& MessageLayer::install(QWidget* host) {
    // Installing twice on one host returns the layer made the first time.
    if (auto* layer = host->findChild<MessageLayer*>(QString(), Qt::FindDirectChildrenOnly)) return *layer;
    return *new MessageLayer(host);
}

MessageLayer* MessageLayer::find(QWidget* widget) {
    for (QWidget* up = widget; up; up = up->parentWidget()) {
        // Walking up, the first ancestor with a layer as a direct child wins; at the window, a
        // layer anywhere below it is taken.
        if (auto* layer = up->findChild<MessageLayer*>(QString(), Qt::FindDirectChildrenOnly)) return layer;
        // Asked from the window itself: the layer its owner put over the content.
        if (up->isWindow()) return up->findChild<MessageLayer*>();
    }
    return nullptr;
}

MessageLayer* MessageLayer::of(QWidget* widget) {
    if (!widget) return nullptr;
    if (MessageLayer* layer = find(widget)) return layer;
    return &install(widget->window());
}

void MessageLayer::addSheet(QWidget* sheet) {
    if (!sheet || std::find(sheets_.begin(), sheets_.end(), sheet) != sheets_.end()) return;
    sheets_.emplace_back(sheet);
    sheet->installEventFilter(this);
    // The check runs a turn later, once the sheet has gone, so that pruning drops it.
    connect(sheet, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, [this] { sheetsChanged(); }); });
    sheetsChanged();
}

void MessageLayer::releaseSheet(QWidget* sheet) {
    const auto it = std::find(sheets_.begin(), sheets_.end(), sheet);
    if (it == sheets_.end()) return;
    sheets_.erase(it);
    if (sheet) sheet->removeEventFilter(this);
    sheetsChanged();
}

bool MessageLayer::hasSheet() const {
    return frontSheet() != nullptr;
}

QWidget* MessageLayer::frontSheet() const {
    // The sheet added last that is still visible to the host is the front one; hidden sheets stay
    // listed but are skipped.
    for (auto it = sheets_.rbegin(); it != sheets_.rend(); ++it)
        if (*it && (*it)->isVisibleTo(host_)) return *it;
    return nullptr;
}

bool MessageLayer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent ||
        event->type() == QEvent::ParentChange)
        sheetsChanged();
    return QObject::eventFilter(watched, event);
}

void MessageLayer::sheetsChanged() {
    // Drops sheets that were deleted or moved out of the host, and all of them once the host is
    // gone.
    sheets_.erase(std::remove_if(
                      sheets_.begin(), sheets_.end(),
                      [this](const QPointer<QWidget>& s) { return !s || !host_ || !host_->isAncestorOf(s); }),
                  sheets_.end());
    toasts_->setCovered(hasSheet());
    // However many changes come in one turn, only one presentation is scheduled.
    if (waiting_.empty() || presentScheduled_) return;
    // Later: an answer's own work runs right after its question has gone and may put up the
    // question that follows from it, which comes before those that were waiting.
    presentScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        presentScheduled_ = false;
        presentWaiting();
    });
}

bool MessageLayer::isAsking() const {
    for (const QPointer<QWidget>& q : asked_)
        if (q && host_ && host_->isAncestorOf(q) && !q->isHidden()) return true;
    return false;
}

bool MessageLayer::isWaiting(const QWidget* question) const {
    for (const auto& [q, present] : waiting_)
        if (q == question) return true;
    return false;
}

void MessageLayer::ask(QWidget* question, std::function<void()> present) {
    if (!question || !present) return;
    // Questions deleted since they were asked or queued no longer count.
    std::erase_if(asked_, [](const QPointer<QWidget>& q) { return !q; });
    std::erase_if(waiting_, [](const auto& entry) { return !entry.first; });
    // Even with nothing on show, a new question goes behind those still waiting, so the order of
    // coming is kept.
    if (isAsking() || !waiting_.empty()) {
        question->hide();
        waiting_.emplace_back(question, std::move(present));
        // A waiting question that is deleted is dropped at the next check.
        connect(question, &QObject::destroyed, this, [this] { sheetsChanged(); });
        return;
    }
    asked_.emplace_back(question);
    present();
}

void MessageLayer::presentWaiting() {
    std::erase_if(waiting_, [](const auto& entry) { return !entry.first; });
    // Runs again from sheetsChanged() once the question on show has gone.
    if (waiting_.empty() || isAsking()) return;
    auto [question, present] = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    asked_.emplace_back(question);
    present();
    // One that went up and down at once (its subject gone meanwhile) lets the next one come.
    if (!isAsking()) sheetsChanged();
}
