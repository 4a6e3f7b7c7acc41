#include "chrome/ToastStack.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

ToastStack::ToastStack(QWidget* host) : QObject(host), host_(host) {}

ToastStack::~ToastStack() = default;

ToastStack::Entry* ToastStack::entryOf(const QWidget* toast) {
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [toast](const Entry& e) { return e.toast == toast; });
    return it == entries_.end() ? nullptr : &*it;
}

QList<QWidget*> ToastStack::toasts() const {
    QList<QWidget*> list;
    for (const Entry& e : entries_)
        if (e.toast && e.toast->parentWidget() == host_) list << e.toast;
    return list;
}

void ToastStack::restack() {
    // Those gone (deleted, or taken off the host) leave the stack.
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(),
                       [this](const Entry& e) { return !e.toast || e.toast->parentWidget() != host_; }),
        entries_.end());
    if (!host_) return;
    const int bottom = host_->height() - kBottomMargin;
    int next = -1; // the first free row under the toasts placed so far
    for (Entry& e : entries_) {
        QWidget* toast = e.toast;
        const int top = next < 0 ? e.ownTop : std::max(e.ownTop, next);
        // The first toast always has its place (it fits itself to the host); a later one waits for
        // room.
        e.held = next >= 0 && top + toast->height() > bottom;
        const bool shown = !e.held && !covered_;
        if (toast->isVisibleTo(host_) != shown) toast->setVisible(shown);
        if (e.held) continue;
        toast->move(toast->x(), top);
        next = top + toast->height() + kGap;
    }
}

void ToastStack::setCovered(bool covered) {
    if (covered_ == covered) return;
    covered_ = covered;
    restack();
    if (!covered_)
        for (QWidget* toast : toasts())
            if (toast->isVisible()) toast->raise();
}

void ToastStack::join(QWidget* toast) {
    if (!host_ || !toast) return;
    entries_.push_back(Entry{toast, toast->y(), false});
    // Placed again when a toast of it goes, however it goes (taken off, or deleted).
    const QPointer<ToastStack> self(this);
    connect(toast, &QObject::destroyed, this, [self] {
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self) self->restack();
            });
    });
    restack();
}

void ToastStack::laidOut(QWidget* toast) {
    Entry* e = entryOf(toast);
    if (!e) return;
    e->ownTop = toast->y();
    restack();
}

namespace {

// A toast's time: runs while the toast shows, stands still while it is hidden.
class SeenTime : public QObject {
public:
    SeenTime(QWidget* toast, int ms, std::function<void()> then)
        : QObject(toast), left_(std::max(0, ms)), then_(std::move(then)) {
        timer_.setSingleShot(true);
        timer_.callOnTimeout(this, [this] { expire(); });
        toast->installEventFilter(this);
        if (toast->isVisible()) start();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) start();
        if (event->type() == QEvent::Hide) pause();
        return false;
    }

private:
    void start() {
        if (timer_.isActive() || done_) return;
        since_.start();
        timer_.start(static_cast<int>(left_));
    }
    void pause() {
        if (!timer_.isActive()) return;
        timer_.stop();
        left_ = std::max<qint64>(0, left_ - since_.elapsed());
    }
    void expire() {
        done_ = true;
        const std::function<void()> then = std::move(then_);
        deleteLater();
        if (then) then();
    }

    qint64 left_;
    std::function<void()> then_;
    QTimer timer_;
    QElapsedTimer since_;
    bool done_ = false;
};

} // namespace

void ToastStack::afterSeenFor(QWidget* toast, int ms, std::function<void()> then) {
    if (toast) new SeenTime(toast, ms, std::move(then));
}
