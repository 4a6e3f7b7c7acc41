#include "chrome/AnswerKeys.h"

#include "chrome/HeldKeyNames.h"
#include "platform/LateResult.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {

bool isKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::InputMethod;
}

} // namespace

// One answer's hold: the filter that keeps its window's keys, and the keys kept.
class AnswerHold : public QObject {
public:
    AnswerHold(AnswerKeys& keys, QWidget* window, QWidget* target)
        : keys_(&keys), window_(window), target_(target) {
        qApp->installEventFilter(this);
        keys_->holds_.emplace_back(this);
        limit_.setSingleShot(true);
        limit_.callOnTimeout(this, [this] {
            drop();
            end();
        });
        limit_.start(AnswerKeys::kLongestHoldMs);
    }
    ~AnswerHold() override { forget(); }

    void drop() { notApplied(std::exchange(held_, {}), 0); }
    bool holding() const { return !ended_; }

    // The work is done: the kept keys go out on the next turn of the loop, still ahead of any key
    // that comes after them.
    void workDone() {
        if (ended_) return;
        const QPointer<AnswerHold> self(this);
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
        std::size_t sent = 0;
        for (; sent < keys.size(); ++sent) {
            const std::unique_ptr<QEvent>& key = keys[sent];
            if (!late::land(late::Path::heldKeys, view,
                            [&] { QApplication::sendEvent(window_->windowHandle(), key.get()); }))
                break;
        }
        replaying_ = false;
        notApplied(std::move(keys), sent);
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
    // The keys from `from` on did not reach their view: named, if any of them did something.
    void notApplied(std::vector<std::unique_ptr<QEvent>> keys, std::size_t from) {
        HeldKeyNames names;
        for (std::size_t i = from; i < keys.size(); ++i) names.add(keys[i].get());
        if (!names.isEmpty() && keys_ && keys_->onNotApplied) keys_->onNotApplied(names.text());
    }

    // The keys go to the view the user answered over, as long as it is what is in front and
    // nothing asks; from the first one that cannot go, the rest are dropped.
    bool canDeliver() const {
        if (!window_ || !target_ || !target_->isVisible() || target_->window() != window_) return false;
        if (window_->focusWidget() != target_) return false;
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
        // An earlier hold still waiting keeps its place ahead of this one's keys.
        if (keys_)
            for (const AnswerHold* other : keys_->holds_)
                if (other && other != this && other->holding() && other->window_ == window_) return false;
        return true;
    }

    void end() {
        if (ended_) return;
        ended_ = true;
        forget();
        deleteLater();
    }

public:
    // Leaves its owner's list, once: at its end, or when the owner goes first (a window closed with
    // a hold still waiting).
    void forget() {
        qApp->removeEventFilter(this);
        if (!keys_) return;
        auto& holds = keys_->holds_;
        holds.erase(std::remove_if(holds.begin(), holds.end(),
                                   [this](const QPointer<AnswerHold>& h) { return !h || h == this; }),
                    holds.end());
        keys_ = nullptr;
    }

private:
    AnswerKeys* keys_;
    QPointer<QWidget> window_;
    QPointer<QWidget> target_;
    std::vector<std::unique_ptr<QEvent>> held_;
    QTimer limit_;
    bool replaying_ = false;
    bool ended_ = false;
};

namespace {

// What a share keeps: the hold, told once the last share goes.
struct Token {
    QPointer<AnswerHold> hold;
    ~Token() {
        if (hold) hold->workDone();
    }
};

} // namespace

AnswerKeys::AnswerKeys() = default;

AnswerKeys::~AnswerKeys() {
    // The holds go with the layer; a key still held has no view left to go to.
    for (const QPointer<AnswerHold>& hold : std::vector<QPointer<AnswerHold>>(holds_))
        if (hold) {
            hold->forget();
            delete hold.data();
        }
}

AnswerKeys::Share AnswerKeys::hold(QWidget* window, QWidget* target) {
    if (!window) return {};
    auto token = std::make_shared<Token>();
    token->hold = new AnswerHold(*this, window, target);
    return token;
}

AnswerKeys::Running::Running(AnswerKeys& keys, Share share) : keys_(keys), previous_(keys.running_.lock()) {
    keys_.running_ = share;
}

AnswerKeys::Running::~Running() {
    keys_.running_ = previous_;
}

AnswerKeys::Share AnswerKeys::share() const {
    return running_.lock();
}

void AnswerKeys::finish(Share& share) {
    if (!share) return;
    const bool last = share.use_count() == 1;
    const QPointer<AnswerHold> hold = static_cast<Token*>(share.get())->hold;
    share.reset();
    if (last && hold) hold->deliver();
}

void AnswerKeys::dropHeld() {
    for (const QPointer<AnswerHold>& hold : holds_)
        if (hold) hold->drop();
}

bool AnswerKeys::isHolding() const {
    return std::any_of(holds_.begin(), holds_.end(),
                       [](const QPointer<AnswerHold>& h) { return h && h->holding(); });
}
