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
    if (auto* layer = host->findChild<MessageLayer*>(QString(), Qt::FindDirectChildrenOnly)) return *layer;
    return *new MessageLayer(host);
}

MessageLayer* MessageLayer::find(QWidget* widget) {
    for (QWidget* up = widget; up; up = up->parentWidget()) {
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
    sheets_.erase(std::remove_if(
                      sheets_.begin(), sheets_.end(),
                      [this](const QPointer<QWidget>& s) { return !s || !host_ || !host_->isAncestorOf(s); }),
                  sheets_.end());
    toasts_->setCovered(hasSheet());
}
