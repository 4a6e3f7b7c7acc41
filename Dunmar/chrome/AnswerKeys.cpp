#include "chrome/AnswerKeys.h"

#include "platform/LateResult.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace answerkeys {
namespace {

bool isKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::InputMethod;
}

// One answer's hold: the filter that keeps its window's keys, and the keys kept.
class Hold : public QObject {
public:
    Hold(QWidget* window, QWidget* target) : window_(window), target_(target) {
        qApp->installEventFilter(this);
        all().push_back(this);
        limit_.setSingleShot(true);
        limit_.callOnTimeout(this, [this] {
            held_.clear();
            end();
        });
        limit_.start(kLongestHoldMs);
    }
    ~Hold() override { forget(); }

    static std::vector<Hold*>& all() {
        static std::vector<Hold*> holds;
        return holds;
    }

    void drop() { held_.clear(); }
    bool holding() const { return !ended_; }

    // The work is done: the kept keys go out on the next turn of the loop, still ahead of any key
    // that comes after them.
    void workDone() {
        if (ended_) return;
        const QPointer<Hold> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->deliver();
        });
    }

    void deliver() {
        if (ended_) return;
        limit_.stop();
        std::vector<std::unique_ptr<QEvent>> keys = std::move(held_);
        held_.clear();
        replaying_ = true;
        // Each key finds the view again, as it is when the key goes: a key that makes the view go
        // (or takes the keyboard from it) leaves the rest nowhere to go.
        late::Target view(target_);
        view.whileShown([this] { return canDeliver() && window_->windowHandle(); });
        for (const std::unique_ptr<QEvent>& key : keys)
            if (!late::land(late::Path::heldKeys, view,
                            [&] { QApplication::sendEvent(window_->windowHandle(), key.get()); }))
                break;
        replaying_ = false;
        end();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (ended_ || replaying_ || !isKeyEvent(event->type()) || !window_) return false;
        const bool atWindow = watched == window_->windowHandle();
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!atWindow && (!widget || widget->window() != window_)) return false; // another window's key
        // Taken at the window, a key never goes on to the widget with the focus; one sent straight
        // to a widget is taken there. Either way it is kept once.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept(); // taken as a plain key: no shortcut acts while the answer's work runs
        else
            held_.emplace_back(event->clone());
        return true;
    }

private:
    // The keys go to the view the user answered over, as long as it is what is in front and
    // nothing asks; from the first one that cannot go, the rest are dropped.
    bool canDeliver() const {
        if (!window_ || !target_ || !target_->isVisible() || target_->window() != window_) return false;
        if (window_->focusWidget() != target_) return false;
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
        // An earlier hold still waiting keeps its place ahead of this one's keys.
        for (const Hold* other : all())
            if (other != this && other->holding() && other->window_ == window_) return false;
        return true;
    }

    void end() {
        if (ended_) return;
        ended_ = true;
        forget();
        deleteLater();
    }

    void forget() {
        qApp->removeEventFilter(this);
        std::vector<Hold*>& holds = all();
        holds.erase(std::remove(holds.begin(), holds.end(), this), holds.end());
    }

    QPointer<QWidget> window_;
    QPointer<QWidget> target_;
    std::vector<std::unique_ptr<QEvent>> held_;
    QTimer limit_;
    bool replaying_ = false;
    bool ended_ = false;
};

// What a share keeps: the hold, told once the last share goes.
struct Token {
    QPointer<Hold> hold;
    ~Token() {
        if (hold) hold->workDone();
    }
};

std::weak_ptr<void>& running() {
    static std::weak_ptr<void> current;
    return current;
}

} // namespace

Share hold(QWidget* window, QWidget* target) {
    if (!window) return {};
    auto token = std::make_shared<Token>();
    token->hold = new Hold(window, target);
    return token;
}

Running::Running(Share share) : previous_(running().lock()) {
    running() = share;
}

Running::~Running() {
    running() = previous_;
}

Share share() {
    return running().lock();
}

void finish(Share& share) {
    if (!share) return;
    const bool last = share.use_count() == 1;
    const QPointer<Hold> hold = static_cast<Token*>(share.get())->hold;
    share.reset();
    if (last && hold) hold->deliver();
}

void dropHeld() {
    for (Hold* hold : Hold::all()) hold->drop();
}

bool isHolding() {
    return std::any_of(Hold::all().begin(), Hold::all().end(), [](const Hold* h) { return h->holding(); });
}

} // namespace answerkeys
