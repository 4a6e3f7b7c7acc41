#include "app/ToastStack.h"

#include "app/ToastService.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace toaststack {

namespace {

// Where a toast stands in its stack (the order it came in), and where it would stand alone.
const char* const kOrderProperty = "toastStackOrder";
const char* const kOwnTopProperty = "toastStackOwnTop";
const char* const kHeldProperty = "toastStackHeld";

qint64 nextOrder() {
    static qint64 order = 0;
    return ++order;
}

// The host's toasts in the order they came.
QList<QWidget*> stacked(QWidget* host) {
    QList<QWidget*> toasts;
    for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->property(kOrderProperty).isValid()) toasts << child;
    std::sort(toasts.begin(), toasts.end(), [](const QWidget* a, const QWidget* b) {
        return a->property(kOrderProperty).toLongLong() < b->property(kOrderProperty).toLongLong();
    });
    return toasts;
}

} // namespace

void restack(QWidget* host) {
    if (!host) return;
    const int bottom = host->height() - ToastService::kSideMargin;
    int next = -1; // the first free row under the toasts placed so far
    for (QWidget* toast : stacked(host)) {
        const int ownTop = toast->property(kOwnTopProperty).toInt();
        const int top = next < 0 ? ownTop : std::max(ownTop, next);
        // The first toast always shows (it fits itself to the host); a later one waits for room.
        const bool held = next >= 0 && top + toast->height() > bottom;
        if (held != toast->property(kHeldProperty).toBool()) {
            toast->setProperty(kHeldProperty, held);
            toast->setVisible(!held);
        }
        if (held) continue;
        toast->move(toast->x(), top);
        next = top + toast->height() + kGap;
    }
}

namespace {

// Places the stack again when a toast of it goes, however it goes (taken off, or deleted).
void restackLater(QWidget* host) {
    const QPointer<QWidget> guard(host);
    QTimer::singleShot(0, host, [guard] { restack(guard); });
}

// Runs a function at a toast's first showing.
class FirstShow : public QObject {
public:
    FirstShow(QWidget* toast, std::function<void()> then) : QObject(toast), then_(std::move(then)) {
        toast->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* toast = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && toast->isVisible()) {
            toast->removeEventFilter(this);
            const std::function<void()> then = std::move(then_);
            deleteLater();
            if (then) then();
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

void join(QWidget* host, QWidget* toast) {
    if (!host || !toast) return;
    toast->setProperty(kOrderProperty, nextOrder());
    toast->setProperty(kOwnTopProperty, toast->y());
    const QPointer<QWidget> stackHost(host);
    QObject::connect(toast, &QObject::destroyed, host, [stackHost] {
        if (stackHost) restackLater(stackHost);
    });
    restack(host);
}

void laidOut(QWidget* toast) {
    if (!toast) return;
    toast->setProperty(kOwnTopProperty, toast->y());
    if (toast->property(kOrderProperty).isValid()) restack(toast->parentWidget());
}

void whenSeen(QWidget* toast, std::function<void()> then) {
    if (!toast) return;
    if (toast->isVisible()) {
        if (then) then();
        return;
    }
    new FirstShow(toast, std::move(then));
}

} // namespace toaststack
